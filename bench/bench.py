"""Times ambrell-shrink side by side with the tools that do the same job.

Every command runs several times; the table shows the median wall time, the ratio to the
lower bound of the fixed pipeline (libjpeg-turbo's own djpeg and cjpeg doing the decoding
and the encoding), the ratio to the fastest peer, and the peak resident memory.
"""

import argparse
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
SHRINK = ROOT / "build" / "tools" / "ambrell-shrink"
WINDOW_BATCH = ROOT / "build" / "bench" / "window-batch"
PYTHON = "/usr/bin/python3"

KINDS = {
    # name: (width, height, extra ImageMagick options); "restart" pictures are the 24 MP one
    # coded again by cjpeg with restart markers
    "24 MP": (6000, 4000, []),
    "24 MP, restart every MCU row": (6000, 4000, ["restart", "1"]),
    "24 MP, restart every 7 MCUs": (6000, 4000, ["restart", "7B"]),
    "6 MP": (3000, 2000, []),
    "6 MP, 6000 wide": (6000, 1000, []),
    "1 MP": (1224, 816, []),
    "24 MP grey": (6000, 4000, ["-colorspace", "Gray"]),
    "24 MP progressive": (6000, 4000, ["-interlace", "JPEG"]),
}
# Honest large pictures, tiled from the 24 MP one by libvips, which never holds them whole.
# ImageMagick and Pillow would hold them whole (1.6 and 0.6 GB of pixels, and more), so
# only the streaming peers run on them.
LARGE_KINDS = {
    "600 MP panorama": (5, 5),
    "216 MP camera picture": (3, 3),
}
LARGE_RUNS = 2
BATCH_PICTURES = 40


def run(command):
    """Runs a command; returns (seconds, peak resident kilobytes). GNU time reads the peak,
    so that it is the command's own and not that of a forked Python."""
    with tempfile.NamedTemporaryFile("r") as report:
        start = time.perf_counter()
        done = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", report.name, *map(str, command)],
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        seconds = time.perf_counter() - start
        if done.returncode != 0:
            sys.exit(f"failed: {' '.join(map(str, command))}: {done.stderr.decode()}")
        return seconds, int(report.read().split()[-1])


def measure_all(candidates, runs, prepare=None):
    """Median time and peak memory of each candidate, a list of commands run one after the
    other. The candidates take turns, run by run, so that a slow spell of the machine
    falls on all of them alike."""
    times = {name: [] for name in candidates}
    peaks = {name: 0 for name in candidates}
    for _ in range(runs):
        for name, steps in candidates.items():
            if prepare:
                prepare(name)
            total = 0.0
            for step in steps:
                seconds, kilobytes = run(step)
                total += seconds
                peaks[name] = max(peaks[name], kilobytes)
            times[name].append(total)
    return {name: (statistics.median(times[name]), peaks[name]) for name in candidates}


def make_picture(path, width, height, extra):
    if path.exists():
        return
    if extra[:1] == ["restart"]:
        plain = path.parent / "24_MP.jpg"
        make_picture(plain, width, height, [])
        pixels = path.with_suffix(".ppm")
        subprocess.run(["djpeg", "-outfile", str(pixels), str(plain)], check=True)
        subprocess.run(["cjpeg", "-quality", "90", "-restart", extra[1], "-outfile", str(path), str(pixels)],
                       check=True)
        pixels.unlink()
        return
    subprocess.run(["convert", "-seed", "7", "-size", f"{width}x{height}", "plasma:fractal", *extra,
                    "-quality", "90", "-sampling-factor", "2x2", str(path)], check=True)


def target_size(width, height, rule):
    if rule == "50 %":
        return round(width / 2), round(height / 2)
    ratio = height / 1000 if width < height else width / 1000
    return round(width / ratio), round(height / ratio)


def single_picture_rows(work, runs):
    rows = []
    for kind, (width, height, extra) in KINDS.items():
        source = work / (kind.replace(" ", "_").replace(",", "") + ".jpg")
        make_picture(source, width, height, extra)
        grey = "grey" in kind
        for rule, options in (("50 %", ["--percent", "50"]), ("1000×1000 bound", ["--bound", "1000x1000"])):
            if rule != "50 %" and (min(width, height) <= 1000 or kind.endswith("wide")):
                continue  # the shrink-only rule refuses it: both sides must exceed the bounds
            tw, th = target_size(width, height, rule)
            copy = work / "copy.jpg"
            sized = work / "target.ppm"
            subprocess.run(["convert", str(source), "-sample", f"{tw}x{th}!", str(sized)], check=True)
            out = work / "out.jpg"
            djpeg = ["djpeg", "-dct", "float", "-outfile", "/dev/null"] + (["-colors", "236", "-dither", "fs"] if grey else [])
            candidates = {
                "ambrell-shrink": [[SHRINK, *options, "--overwrite", copy]],
                "lower bound (djpeg + cjpeg)": [djpeg + [source],
                                                ["cjpeg", "-dct", "float", "-quality", "100", "-outfile", "/dev/null", sized]],
                "ImageMagick convert -sample": [["convert", source, "-sample", f"{tw}x{th}!", "-quality", "100", out]],
                "vipsthumbnail": [["vipsthumbnail", source, "--size", f"{tw}x{th}!", "-o", f"{out}[Q=100]"]],
                "Pillow NEAREST": [[PYTHON, "-c",
                                    "import sys; from PIL import Image; "
                                    "Image.open(sys.argv[1]).convert('RGB').resize((int(sys.argv[2]), int(sys.argv[3])), "
                                    "Image.NEAREST).save(sys.argv[4], quality=100)",
                                    source, str(tw), str(th), out]],
            }
            def fresh_copy(name):
                if name == "ambrell-shrink":
                    shutil.copyfile(source, copy)
            rows.append((f"{kind}, {rule} → {tw}×{th}", measure_all(candidates, runs, fresh_copy)))
    return rows


def large_picture_rows(work, runs):
    rows = []
    for kind, (across, down) in LARGE_KINDS.items():
        source = work / (kind.replace(" ", "_") + ".jpg")
        if not source.exists():
            subprocess.run(["vips", "replicate", str(work / "24_MP.jpg"), f"{source}[Q=90]", str(across), str(down)],
                           check=True)
        width, height = 6000 * across, 4000 * down
        tw, th = target_size(width, height, "50 %")
        copy, sized, out = work / "copy.jpg", work / "target.ppm", work / "out.jpg"
        subprocess.run(["vips", "resize", str(source), str(sized), "0.5", "--kernel", "nearest"], check=True)
        candidates = {
            "ambrell-shrink": [[SHRINK, "--percent", "50", "--overwrite", copy]],
            "lower bound (djpeg + cjpeg)": [["djpeg", "-dct", "float", "-outfile", "/dev/null", source],
                                            ["cjpeg", "-dct", "float", "-quality", "100", "-outfile", "/dev/null",
                                             sized]],
            "vipsthumbnail": [["vipsthumbnail", source, "--size", f"{tw}x{th}!", "-o", f"{out}[Q=100]"]],
        }
        def fresh_copy(name):
            if name == "ambrell-shrink":
                shutil.copyfile(source, copy)
        rows.append((f"{kind} {width}×{height}, 50 % → {tw}×{th}", measure_all(candidates, min(runs, LARGE_RUNS),
                                                                                 fresh_copy)))
        sized.unlink()
    return rows


def batch_rows(work, runs):
    folder = work / "batch"
    source = work / "6_MP.jpg"
    if not folder.exists():
        folder.mkdir()
        for i in range(BATCH_PICTURES):
            subprocess.run(["convert", str(source), "-roll", f"+{37 * i}+{23 * i}", "-quality", "90",
                            "-sampling-factor", "2x2", str(folder / f"p{i:02}.jpg")], check=True)
    pictures = sorted(folder.glob("p*.jpg"))
    out = work / "batch-out"

    def fresh(_):
        shutil.rmtree(out, ignore_errors=True)
        out.mkdir()
        for p in pictures:
            shutil.copyfile(p, out / p.name)

    copies = [out / p.name for p in pictures]
    candidates = {
        "ambrell-shrink, all at once": [[SHRINK, "--percent", "50", *copies]],
        "ambrell-shrink, one after the other": [[SHRINK, "--percent", "50", c] for c in copies],
        "ambrell window, batch command": [[WINDOW_BATCH, out]],
        "ImageMagick mogrify -sample": [["mogrify", "-sample", "50%", "-quality", "100", *copies]],
        "vipsthumbnail": [["vipsthumbnail", *copies, "--size", "1500x1000", "-o", "%s_v.jpg[Q=100]"]],
    }
    return [(f"batch of {BATCH_PICTURES} × 6 MP, 50 %", measure_all(candidates, runs, fresh))]


def table(rows):
    lines = ["| case | command | median time | × lower bound | × fastest peer | peak memory |",
             "|---|---|---:|---:|---:|---:|"]
    for case, results in rows:
        bound = results.get("lower bound (djpeg + cjpeg)", results.get("ambrell-shrink, one after the other"))[0]
        peers = [t for name, (t, _) in results.items() if not name.startswith(("ambrell", "lower bound"))]
        fastest = min(peers)
        for name, (seconds, kilobytes) in results.items():
            lines.append(f"| {case} | {name} | {seconds * 1000:.0f} ms | {seconds / bound:.2f} | "
                         f"{seconds / fastest:.2f} | {kilobytes / 1024:.1f} MB |")
            case = ""
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--runs", type=int, default=5, help="runs of each command (default 5)")
    parser.add_argument("--work", type=Path, default=ROOT / "out" / "bench", help="folder for the pictures")
    arguments = parser.parse_args()
    arguments.work.mkdir(parents=True, exist_ok=True)

    rows = (single_picture_rows(arguments.work, arguments.runs) + large_picture_rows(arguments.work, arguments.runs) +
            batch_rows(arguments.work, arguments.runs))
    peak = {case: results["ambrell-shrink"][1] for case, results in rows if "ambrell-shrink" in results}
    tall, wide = peak["24 MP, 50 % → 3000×2000"], peak["6 MP, 6000 wide, 50 % → 3000×500"]
    source_size = (arguments.work / "24_MP.jpg").stat().st_size / 1024
    machine = subprocess.run(["sh", "-c", "nproc; grep -m1 'model name' /proc/cpuinfo | cut -d: -f2"],
                             capture_output=True, text=True).stdout.split("\n")
    report = (f"# Benchmark\n\nMade by `bench/run` on {time.strftime('%Y-%m-%d')}, {machine[0]} cores,"
              f"{machine[1]}; median of {arguments.runs} runs. For the batch, \"× lower bound\" is relative "
              f"to ambrell-shrink run once per picture, and the window's row is the whole program run "
              f"(start-up included) of `build/bench/window-batch`, which clicks \"开始批量缩小\" on the real "
              f"window on Qt's offscreen platform. The 1 MP picture (1224×816) has no 1000×1000 "
              f"bound row: the rules only shrink, so both its sides would have to exceed 1000. The large "
              f"pictures are tiled from the 24 MP one and run {min(arguments.runs, LARGE_RUNS)} times, beside the "
              f"streaming peers only.\n\n"
              f"Height and memory: ambrell-shrink's peak for 6000×4000 is {tall / 1024:.1f} MB, for 6000×1000 "
              f"{wide / 1024:.1f} MB; they differ by {(tall - wide) / 1024:.1f} MB, against a source file of "
              f"{source_size / 1024:.1f} MB (the source is read piece by piece, decoded rows are not "
              f"held).\n\n{table(rows)}\n")
    print(report)
    (ROOT / "bench" / "results.md").write_text(report)


if __name__ == "__main__":
    main()
