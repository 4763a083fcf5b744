/*
 * Implements DesktopShell over one XCB connection; the constructor connects and finds the root
 * window of the chosen screen. Most methods then make synchronous requests, and each reply is
 * released through ReplyPtr. The owner of the _NET_SYSTEM_TRAY_S<n> selection stands for the
 * notification area, and its top-level ancestor for the task bar. That owner's icon-size property
 * gives both cell sides, and window handles are plain XCB window ids.
 */
#include "x11_desktop_shell.h"

#include <sched.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace kestrin {
namespace {

// Cell side used when there is no tray manager, or it publishes no usable icon size.
constexpr int32_t kDefaultIconSize = 16;

// Owns one reply of the X server.
template <class Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

// Wraps a reply, possibly null, so it is released with std::free, the way XCB replies must be
// freed.
template <class Reply>
ReplyPtr<Reply> Owned(Reply* reply) {
  return ReplyPtr<Reply>(reply, &std::free);
}

}  // namespace

X11DesktopShell::X11DesktopShell() {
  // With a null display name, xcb_connect uses $DISPLAY and stores its screen number. It returns a
  // connection object even on failure, which is why the error is checked separately.
  connection_.reset(xcb_connect(nullptr, &screenNumber_));
  if (xcb_connection_has_error(connection_.get())) throw NoDisplay("cannot connect to the X display");
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection_.get()));
  // Steps the roots iterator up to the screen number. For example, screen 1 on a display with one
  // screen leaves rem at 0, and the constructor throws.
  for (int i = 0; i < screenNumber_ && screens.rem; ++i) xcb_screen_next(&screens);
  if (!screens.rem) throw NoDisplay("the X display has no such screen");
  root_ = screens.data->root;
}

// only_if_exists is 0, so the atom is created when missing; a failed reply gives XCB_ATOM_NONE.
xcb_atom_t X11DesktopShell::Atom(const char* name) {
  auto reply = Owned(xcb_intern_atom_reply(
      connection_.get(), xcb_intern_atom(connection_.get(), 0, uint16_t(std::strlen(name)), name), nullptr));
  return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

xcb_window_t X11DesktopShell::TrayManager() {
  // For screen 0 the selection name is _NET_SYSTEM_TRAY_S0; with no owner, the reply carries
  // XCB_WINDOW_NONE.
  const std::string selection = "_NET_SYSTEM_TRAY_S" + std::to_string(screenNumber_);
  auto reply = Owned(xcb_get_selection_owner_reply(
      connection_.get(), xcb_get_selection_owner(connection_.get(), Atom(selection.c_str())), nullptr));
  return reply ? reply->owner : xcb_window_t(XCB_WINDOW_NONE);
}

// A failed query, such as for a window that is gone, gives XCB_WINDOW_NONE, and that ends both
// ancestor walks below.
xcb_window_t X11DesktopShell::ParentOf(xcb_window_t window) {
  auto reply = Owned(xcb_query_tree_reply(connection_.get(), xcb_query_tree(connection_.get(), window), nullptr));
  return reply ? reply->parent : xcb_window_t(XCB_WINDOW_NONE);
}

// Climbs from the tray manager until the parent is the root window. If a parent lookup fails
// partway, the last window reached is taken as the task bar. With no tray manager the result is 0.
WindowHandle X11DesktopShell::FindTaskBar() {
  xcb_window_t window = TrayManager();
  while (window != XCB_WINDOW_NONE) {
    const xcb_window_t parent = ParentOf(window);
    if (parent == root_ || parent == XCB_WINDOW_NONE) return window;
    window = parent;
  }
  return 0;
}

WindowHandle X11DesktopShell::FindNotificationArea(WindowHandle taskBar) {
  // The tray manager counts only when the given task bar is among its ancestors, itself included,
  // so both lookups agree. Any other case gives 0, which GetWindowRect turns into no rectangle.
  if (taskBar == 0) return 0;
  const xcb_window_t area = TrayManager();
  for (xcb_window_t window = area; window != XCB_WINDOW_NONE && window != root_; window = ParentOf(window)) {
    if (window == taskBar) return area;
  }
  return 0;
}

std::optional<ScreenRect> X11DesktopShell::GetWindowRect(WindowHandle window) {
  if (window == 0) return std::nullopt;
  const auto id = xcb_window_t(window);
  auto geometry = Owned(xcb_get_geometry_reply(connection_.get(), xcb_get_geometry(connection_.get(), id), nullptr));
  if (!geometry) return std::nullopt;
  auto origin = Owned(xcb_translate_coordinates_reply(
      connection_.get(), xcb_translate_coordinates(connection_.get(), id, root_, 0, 0), nullptr));
  if (!origin) return std::nullopt;
  // The rectangle includes the border, because the translated point (0,0) is the inside origin.
  // For example, border 1, origin (10,20) and width 100 give left 9 and right 9+100+2 = 111.
  const int32_t border = geometry->border_width;
  const int32_t left = origin->dst_x - border, top = origin->dst_y - border;
  return ScreenRect{left, top, left + geometry->width + 2 * border, top + geometry->height + 2 * border};
}

// The metric argument is ignored: width and height both come from the first 32-bit CARDINAL of the
// manager's _NET_SYSTEM_TRAY_ICON_SIZE property.
int32_t X11DesktopShell::GetSystemMetric(SystemMetric) {
  const xcb_window_t manager = TrayManager();
  if (manager == XCB_WINDOW_NONE) return kDefaultIconSize;
  auto reply = Owned(xcb_get_property_reply(
      connection_.get(),
      xcb_get_property(connection_.get(), 0, manager, Atom("_NET_SYSTEM_TRAY_ICON_SIZE"), XCB_ATOM_CARDINAL, 0, 1),
      nullptr));
  // A missing reply, a format other than 32, or fewer than four bytes of value falls back to 16.
  if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4) return kDefaultIconSize;
  return *static_cast<const int32_t*>(xcb_get_property_value(reply.get()));
}

ScreenPoint X11DesktopShell::GetPointerPosition() {
  auto reply = Owned(xcb_query_pointer_reply(connection_.get(), xcb_query_pointer(connection_.get(), root_), nullptr));
  return reply ? ScreenPoint{reply->root_x, reply->root_y} : ScreenPoint{};
}

void X11DesktopShell::MovePointer(int32_t x, int32_t y) {
  // Warps to absolute root coordinates cut to 16 bits. The flush sends the request at once, since
  // no reply will push it out.
  xcb_warp_pointer(connection_.get(), XCB_WINDOW_NONE, root_, 0, 0, 0, 0, int16_t(x), int16_t(y));
  xcb_flush(connection_.get());
}

void X11DesktopShell::YieldTimeSlice() { sched_yield(); }

// The area's background is cleared and it is sent exposures, which it repaints at once;
// the round trip returns only once the server has handled the request.
void X11DesktopShell::Repaint(WindowHandle window, unsigned) {
  // Exposures set to 1 with zero width and height clears the whole window; the repaint flags are
  // not used here.
  xcb_clear_area(connection_.get(), 1, xcb_window_t(window), 0, 0, 0, 0);
  std::free(xcb_get_input_focus_reply(connection_.get(), xcb_get_input_focus(connection_.get()), nullptr));
}

}  // namespace kestrin
