/*
 * Holds the window's texts as UTF-8 char arrays; the Qt window decodes the Chinese ones with
 * QString::fromUtf8, so they must stay UTF-8.
 */
#pragma once

// Every text the picture shrinker's window shows.
namespace ambrell::texts {

// The caption is the main window's title; the application title is set in main, and the maker's
// name is painted on previews when a mark position is given.
inline constexpr char kWindowCaption[] = "Morvane";
inline constexpr char kApplicationTitle[] = "Morvane<Pellmoor>";
inline constexpr char kMakerName[] = "Pellmoor";

// Toolbar button captions and the hint shown while a batch runs.
inline constexpr char kShrinkOne[] = "开始单个缩小";
inline constexpr char kShrinkAll[] = "开始批量缩小";
inline constexpr char kExit[] = "退出";
inline constexpr char kEscStops[] = "按 Esc 键停止批量缩小";
inline constexpr char kStopped[] = "已停止：";

// Group box captions for the preview, settings, processing and naming panels.
inline constexpr char kPreview[] = "图片预览";
inline constexpr char kSettings[] = "图片缩小设置";
inline constexpr char kProcessing[] = "处理信息";
inline constexpr char kNaming[] = "命名设置";

// Sizing rule captions and the labels beside their number fields.
inline constexpr char kByPercent[] = "按比例缩小";
inline constexpr char kByHeight[] = "按高度比例";
inline constexpr char kByWidth[] = "按宽度比例";
inline constexpr char kCustom[] = "自定义";
inline constexpr char kBoundByRatio[] = "指定高、宽最大值按比率";
inline constexpr char kPercentSign[] = "％";
inline constexpr char kHeight[] = "高度";
inline constexpr char kWidth[] = "宽度";
inline constexpr char kHeightBound[] = "高度最大值";
inline constexpr char kWidthBound[] = "宽度最大值";

// Naming captions; the warning is drawn in red beside the overwrite choice.
inline constexpr char kOverwrite[] = "覆盖原文件";
inline constexpr char kOverwriteWarning[] = "注意，慎用！";
inline constexpr char kSuffixInFolder[] = "当前目录，原文件名扩展";
inline constexpr char kSuffixLabel[] = "文件名后缀：";
inline constexpr char kCustomFolder[] = "自定义路径，保持原文件名";
inline constexpr char kChooseFolder[] = "选择目录";

inline constexpr char kOnlyShrinks[] = "本程序只提供缩小图片功能！";
inline constexpr char kLargestSide[] = "最大尺寸为1000！";
inline constexpr char kSmallestSide[] = "最小尺寸为1！";
inline constexpr char kEnterNumber[] = "请输入数字！";

// Names handed to the folder tree through platform::ShellNames.
inline constexpr char kDesktop[] = "桌面";
inline constexpr char kComputer[] = "计算机";
inline constexpr char kHomeFolder[] = "主文件夹";
inline constexpr char kRecycleBin[] = "回收站";
inline constexpr char kOpen[] = "打开";
inline constexpr char kRename[] = "重命名";

}  // namespace ambrell::texts
