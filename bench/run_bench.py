#!/usr/bin/python3
"""Times kelvane-cli against its peers on generated thread logs.

Run by `make bench` after the release build. For a 10 MB and a 200 MB log
and keyword sets of 1, 10 and 100 keywords it runs, as whole processes and
round-robin so that the machine's noise falls on all alike:

  kelvane-cli     the run itself, the keywords in kelvane.ini
  cat             `cat LOG > out`: the cost of copying the file at all; cat
                  copies inside the kernel, without the bytes ever passing
                  through the program
  dd bs=64K       `dd bs=64K`: reading and writing every byte through user
                  space with nothing else done, the floor of a program that
                  works on the bytes in one thread
  grep            `LC_ALL=C grep -F -v -f KW LOG > out`: lines, not records
  ripgrep         `rg --no-unicode -v` with the keywords as \\xNN literals
  gawk            bench/record_filter.awk: records, as well as gawk can

Every output goes to a new real file (each is removed before a run).
Prints median, minimum and maximum wall time, the spread ((max - min) /
median), the median CPU time (user + system, all threads of the process), peak
resident memory (one more run under GNU time), the ratios of kelvane-cli's
wall time to each peer's, the instruction counts of callgrind for 1 and 100
keywords on the 10 MB log, and the goals, each met or MISSED.

Then the floor: on the 200 MB log, at 1, 10 and 100 keywords, rounds of
kelvane-cli, cat, dd bs=256K and dd bs=1M, each copying the warm input into
a new file in the log's folder (as kelvane-cli makes its output); the
fastest copy of a round is that round's floor, and kelvane-cli's ratio to it
is taken round by round, the median of at least 11. The same again with
every command on two cores (taskset -c 0,1). Then what the kernel counts of
a run of kelvane-cli at 1 and 100 keywords (perf stat: software events, and
the hardware's where the machine has them) and the CPU time of each of its
threads (perf record's samples of the CPU clock).

Then the other logs and keyword sets, round-robin among themselves on the
200 MB logs, kelvane-cli and dd bs=64K alone: the same posts with lines
ending LF alone and in UTF-8 (with a UTF-8 kelvane.ini), at 1 and 100
keywords, and the Shift-JIS log with three sets of 100 keywords that are
hard on a multi-literal search (hiragana words that never occur, one
keyword of one byte among 99, 100 keywords with a common prefix); with
callgrind's instructions a byte of each on its 10 MB log.

--only 200MB:1,100 (sizes and keyword counts) times a part of the table,
without the callgrind counts, the other logs and goals, for a quick look.
"""

import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import time

SEED = 20091018
SIZES = [("10MB", 10_000_000), ("200MB", 200_000_000)]
KEYWORDS = [1, 10, 100]
# The other logs: name, generator options, keyword file prefix.
LOGS = [("crlf", [], "kw"), ("lf", ["--lf"], "kw"), ("utf8", ["--utf8"], "ukw")]
# The keyword sets hard on a multi-literal search, on the Shift-JIS log.
HARD_SETS = ["hiragana", "onebyte", "prefix"]
MEMORY_BOUND = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scripts", "memory_bound.conf")


def memory_bound():
    """The bound make stress checks too: peak and growth, in MiB."""
    values = {}
    with open(MEMORY_BOUND, encoding="utf-8") as f:
        for line in f:
            name, sep, value = line.partition("=")
            if sep and not name.startswith("#"):
                values[name.strip()] = int(value)
    return values["peak_rss_kib"] / 1024, values["rss_growth_kib"] / 1024


def log_path(data, log, name):
    """The log of a kind and size: the Shift-JIS CR LF log keeps its old name."""
    return os.path.join(data, f"log{name}.txt" if log == "crlf" else f"log{name}-{log}.txt")


def keyword_dir(data, prefix, k):
    """The folder whose kelvane.ini holds the keyword set."""
    return os.path.join(data, f"{'k' if prefix == 'kw' else prefix}{k}")


def generate(build, data):
    os.makedirs(data, exist_ok=True)
    generator = os.path.join(build, "bench", "make_thread_log")
    for log, options, kwprefix in LOGS:
        prefix = os.path.join(data, kwprefix)
        for name, size in SIZES:
            path = log_path(data, log, name)
            if os.path.exists(path) and os.path.getsize(path) >= size and \
                    os.path.getmtime(path) >= os.path.getmtime(generator):
                continue
            print(f"generating {path} ...", flush=True)
            subprocess.run([generator] + options + [str(SEED), str(size), path, prefix], check=True)
    for kwprefix in ("kw", "ukw"):
        prefix = os.path.join(data, kwprefix)
        for k in KEYWORDS + HARD_SETS:
            keywords = f"{prefix}{k}.txt"
            kdir = keyword_dir(data, kwprefix, k)
            os.makedirs(kdir, exist_ok=True)
            shutil.copyfile(keywords, os.path.join(kdir, "kelvane.ini"))
    prefix = os.path.join(data, "kw")
    for k in KEYWORDS:
        keywords = f"{prefix}{k}.txt"
        # ripgrep refuses fixed strings that are not UTF-8; every byte as a
        # \\xNN literal is the same pattern to it.
        with open(keywords, "rb") as f, open(f"{prefix}{k}.rg", "w") as out:
            for line in f.read().split(b"\n"):
                if line:
                    out.write("".join(f"\\x{b:02X}" for b in line) + "\n")


def run_once(argv, output, stdout_to_output, cwd, env):
    """Wall seconds and CPU seconds (user + system) of one whole process.

    output is removed first, so that every run creates its file anew; the
    process's stdout goes to it when stdout_to_output is set and is
    discarded otherwise.
    """
    if os.path.exists(output):
        os.remove(output)
    out = open(output, "wb") if stdout_to_output else subprocess.DEVNULL
    start = time.perf_counter()
    proc = subprocess.Popen(argv, stdout=out, stderr=subprocess.DEVNULL, cwd=cwd, env=env)
    _, status, usage = os.wait4(proc.pid, 0)
    wall = time.perf_counter() - start
    cpu = usage.ru_utime + usage.ru_stime
    if stdout_to_output:
        out.close()
    code = os.waitstatus_to_exitcode(status)
    # grep and rg give 1 when no line is selected, which is no failure here.
    if code not in (0, 1):
        sys.exit(f"{argv[0]} failed with status {code}")
    return wall, cpu


def peak_rss(argv, output, stdout_to_output, cwd, env):
    """Peak resident KiB of one more run, through GNU time: a child forked
    from this script would count the script's own pages as its peak."""
    report = output + ".rss"
    run_once(["/usr/bin/time", "-f", "%M", "-o", report] + argv, output, stdout_to_output, cwd, env)
    with open(report) as f:
        kib = int(f.read().split()[-1])
    os.remove(report)
    return kib


def commands(build, data, name, k, awk):
    log = os.path.abspath(os.path.join(data, f"log{name}.txt"))
    kw = os.path.abspath(os.path.join(data, f"kw{k}.txt"))
    rgkw = os.path.abspath(os.path.join(data, f"kw{k}.rg"))
    out = os.path.abspath(os.path.join(data, f"peer{name}.out"))
    cli = os.path.abspath(os.path.join(build, "kelvane-cli"))
    c_env = dict(os.environ, LC_ALL="C")
    # kelvane-cli writes logNAMEJ.txt beside the log; its own stdout is the
    # status line.
    kelvane_out = log[:-4] + "J.txt"
    return [
        ("kelvane-cli", [cli, "-y", log], kelvane_out, os.path.join(data, f"k{k}"), None),
        ("cat", ["cat", log], out, data, None),
        ("dd bs=64K", ["dd", f"if={log}", f"of={out}", "bs=64K", "status=none"], out, data, None),
        ("grep", ["grep", "-F", "-v", "-f", kw, log], out, data, c_env),
        ("ripgrep", ["rg", "--no-config", "--no-unicode", "-N", "-v", "-f", rgkw, log], out, data, None),
        ("gawk", ["gawk", "-f", awk, kw, log], out, data, c_env),
    ]


def measure(cmds, runs):
    """Round-robin timed runs, then one run each for the peak memory; per
    command a list of wall times, a list of CPU times and the peak in KiB."""
    walls = {label: [] for label, *_ in cmds}
    cpus = {label: [] for label, *_ in cmds}
    peaks = {}
    for _ in range(runs):
        for label, argv, path, cwd, env in cmds:
            wall, cpu = run_once(argv, path, writes_stdout(label), cwd, env)
            walls[label].append(wall)
            cpus[label].append(cpu)
    for label, argv, path, cwd, env in cmds:
        peaks[label] = peak_rss(argv, path, writes_stdout(label), cwd, env)
    return walls, cpus, peaks


def writes_stdout(label):
    # kelvane-cli writes its own output file and prints the status line; dd
    # writes to of=; the others write to stdout.
    return label not in ("kelvane-cli", "dd bs=64K")


def callgrind_instructions(build, data, k, log="crlf", kwprefix="kw"):
    """Instructions of one run on the 10 MB log of the kind, and the log's bytes."""
    cli = os.path.abspath(os.path.join(build, "kelvane-cli"))
    path = os.path.abspath(log_path(data, log, "10MB"))
    kelvane_out = path[:-4] + "J.txt"
    if os.path.exists(kelvane_out):
        os.remove(kelvane_out)
    proc = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null", cli, "-y", path],
                          cwd=keyword_dir(data, kwprefix, k), capture_output=True, text=True)
    found = re.search(r"Collected : (\d+)", proc.stderr)
    if not found:
        sys.exit("callgrind gave no instruction count:\n" + proc.stderr)
    return int(found.group(1)), os.path.getsize(path)


def other_runs(build, data):
    """The other logs and keyword sets on the 200 MB logs: (label, argv,
    output, cwd) of kelvane-cli for each, and dd bs=64K for each log."""
    cli = os.path.abspath(os.path.join(build, "kelvane-cli"))
    runs = []
    cases = [(log, kwprefix, k) for log, _, kwprefix in LOGS for k in (1, 100)]
    cases += [("crlf", "kw", k) for k in HARD_SETS]
    for log, kwprefix, k in cases:
        path = os.path.abspath(log_path(data, log, "200MB"))
        runs.append((f"{log} {k}", [cli, "-y", path], path[:-4] + "J.txt", keyword_dir(data, kwprefix, k)))
    out = os.path.abspath(os.path.join(data, "peer200MB.out"))
    for log, _, _ in LOGS:
        path = os.path.abspath(log_path(data, log, "200MB"))
        runs.append((f"{log} dd", ["dd", f"if={path}", f"of={out}", "bs=64K", "status=none"], out, data))
    return runs


def measure_others(build, data, runs_count):
    """Medians of wall and CPU seconds of the other runs, round-robin."""
    runs = other_runs(build, data)
    walls = {label: [] for label, *_ in runs}
    cpus = {label: [] for label, *_ in runs}
    for _ in range(runs_count):
        for label, argv, path, cwd in runs:
            wall, cpu = run_once(argv, path, False, cwd, None)
            walls[label].append(wall)
            cpus[label].append(cpu)
    return {label: (statistics.median(walls[label]), min(walls[label]), max(walls[label]),
                    statistics.median(cpus[label])) for label in walls}


# The filtering options on the 200 MB Shift-JIS log with the 100 keywords:
# (label, flags, keyword folder, most kelvane-cli / the plain run may be).
OPTION_GOALS = [
    ("fold", ["--fold"], "k100", 2.0),
    ("fold kana", ["--fold", "--kana"], "k100", 2.0),
    ("chain", ["--chain"], "k100", 1.1),
    ("10 patterns", ["--regex"], "patterns10", 3.0),
]


def make_patterns(data):
    """A kelvane.ini of 10 patterns /A.*B/, A and B two of the standard
    keywords (which rarely occur together), their signs escaped."""
    kdir = os.path.join(data, "patterns10")
    os.makedirs(kdir, exist_ok=True)
    with open(os.path.join(data, "kw100.txt"), "rb") as f:
        words = [w for w in f.read().split(b"\n") if w]

    def escaped(word):
        # By characters: a trail byte of CP932 may be an ASCII sign.
        text = word.decode("cp932")
        return "".join("\\" + c if c < "\x80" and not c.isalnum() else c for c in text).encode("cp932")

    with open(os.path.join(kdir, "kelvane.ini"), "wb") as out:
        for i in range(10):
            out.write(b"/" + escaped(words[2 * i]) + b".*" + escaped(words[2 * i + 1]) + b"/\n")
    return kdir


def measure_options(build, data, runs_count):
    """The rows of the options beside the plain run, round-robin, with the
    peak memory of each; prints them and gives the goals."""
    cli = os.path.abspath(os.path.join(build, "kelvane-cli"))
    log = os.path.abspath(log_path(data, "crlf", "200MB"))
    out = log[:-4] + "J.txt"
    make_patterns(data)
    rows = [("plain", [], "k100")] + [(label, flags, kdir) for label, flags, kdir, _ in OPTION_GOALS]
    walls = {label: [] for label, *_ in rows}
    for _ in range(runs_count):
        for label, flags, kdir in rows:
            wall, _ = run_once([cli, "-y"] + flags + [log], out, False, os.path.join(data, kdir), None)
            walls[label].append(wall)
    print("the filtering options, 200MB, 100 keywords (10 patterns of them for regex), round-robin:")
    print(f"{'options':>12} {'median s':>9} {'min s':>8} {'max s':>8} {'peak RSS':>9} {'/ plain':>8}")
    plain = statistics.median(walls["plain"])
    goals = []
    peak_mib, _ = memory_bound()
    for label, flags, kdir in rows:
        med = statistics.median(walls[label])
        peak = peak_rss([cli, "-y"] + flags + [log], out, False, os.path.join(data, kdir), None) / 1024
        print(f"{label:>12} {med:9.3f} {min(walls[label]):8.3f} {max(walls[label]):8.3f} {peak:7.1f}Mi"
              f" {med / plain:8.2f}", flush=True)
        goals.append((f"peak RSS with {label} <= {peak_mib:g} MiB", peak, peak <= peak_mib))
    for label, _, _, most in OPTION_GOALS:
        value = statistics.median(walls[label]) / plain
        goals.append((f"200MB 100 kw: {label} / plain <= {most}", value, value <= most))
    print()
    return goals


# The plain copies whose fastest is the floor, each into a new file in the
# log's folder.
FLOOR_COPIES = [("cat", None), ("dd bs=256K", "256K"), ("dd bs=1M", "1M")]


def floor_runs(build, data, k, pin):
    """(label, argv, output, stdout to output, cwd) of kelvane-cli and the
    plain copies of the 200 MB log; on two cores when pin is set."""
    log = os.path.abspath(log_path(data, "crlf", "200MB"))
    out = os.path.abspath(os.path.join(data, "floor200MB.out"))
    cli = os.path.abspath(os.path.join(build, "kelvane-cli"))
    prefix = ["taskset", "-c", "0,1"] if pin else []
    runs = [("kelvane-cli", prefix + [cli, "-y", log], log[:-4] + "J.txt", False, keyword_dir(data, "kw", k))]
    for label, block in FLOOR_COPIES:
        argv = ["cat", log] if block is None else ["dd", f"if={log}", f"of={out}", f"bs={block}", "status=none"]
        runs.append((label, prefix + argv, out, block is None, data))
    return runs


def measure_floor(build, data, k, rounds, pin):
    """Per command the wall times of the rounds, and kelvane-cli's ratio to
    the round's fastest copy, round by round."""
    runs = floor_runs(build, data, k, pin)
    walls = {label: [] for label, *_ in runs}
    ratios = []
    for _ in range(rounds):
        for label, argv, path, to_output, cwd in runs:
            walls[label].append(run_once(argv, path, to_output, cwd, None)[0])
        floor = min(walls[label][-1] for label, _ in FLOOR_COPIES)
        ratios.append(walls["kelvane-cli"][-1] / floor)
    return walls, ratios


def print_floor(build, data, rounds):
    """The table against the floor, on all cores and on two; gives the
    median ratios by (keywords, pinned)."""
    print(f"against the floor, 200MB log, {rounds} rounds; floor = the fastest of"
          f" {', '.join(label for label, _ in FLOOR_COPIES)} in each round:")
    print(f"{'cores':>6} {'kw':>4}  {'command':<12} {'median s':>9} {'min s':>8} {'max s':>8}"
          f"  {'kelvane/floor':>13} {'min':>6} {'max':>6}")
    medians = {}
    for pin in (False, True):
        for k in KEYWORDS:
            walls, ratios = measure_floor(build, data, k, rounds, pin)
            cores = "2" if pin else "all"
            for label, values in walls.items():
                print(f"{cores:>6} {k:>4}  {label:<12} {statistics.median(values):9.3f} {min(values):8.3f}"
                      f" {max(values):8.3f}")
            medians[(k, pin)] = statistics.median(ratios)
            print(f"{cores:>6} {k:>4}  {'paired':<12} {'':>9} {'':>8} {'':>8}  {statistics.median(ratios):13.2f}"
                  f" {min(ratios):6.2f} {max(ratios):6.2f}", flush=True)
        print()
    return medians


def has_perf():
    """Whether perf runs here, and whether it has the hardware's counters."""
    try:
        proc = subprocess.run(["perf", "stat", "-x,", "-e", "instructions", "true"], capture_output=True, text=True)
    except OSError:
        return False, False
    return proc.returncode == 0, proc.returncode == 0 and "<not supported>" not in proc.stderr


def print_profile(build, data):
    """perf's counts of a run of kelvane-cli on the 200 MB log, and each
    thread's CPU time from samples of the CPU clock (perf record -e
    cpu-clock at 10 kHz: a sample is 0.1 ms)."""
    perf, hardware = has_perf()
    if not perf:
        print("perf is not installed: no counts of the kernel's events or of each thread")
        return
    events = "task-clock,context-switches,cpu-migrations,page-faults"
    if hardware:
        events += ",cycles,instructions"
    cli = os.path.abspath(os.path.join(build, "kelvane-cli"))
    log = os.path.abspath(log_path(data, "crlf", "200MB"))
    report = os.path.abspath(os.path.join(data, "perf.data"))
    print(f"perf, one run of kelvane-cli on the 200MB log ({'hardware and ' if hardware else ''}software events;"
          f" CPU ms of each thread from cpu-clock samples):")
    output = log[:-4] + "J.txt"
    for k in (1, 100):
        cwd = keyword_dir(data, "kw", k)
        if os.path.exists(output):
            os.remove(output)
        proc = subprocess.run(["perf", "stat", "-x,", "-e", events, cli, "-y", log], cwd=cwd, capture_output=True,
                              text=True)
        counts = []
        for line in proc.stderr.splitlines():
            fields = line.split(",")
            if len(fields) > 2 and fields[2]:
                counts.append(f"{fields[2]} {fields[0]}")
        os.remove(output)
        subprocess.run(["perf", "record", "-q", "-o", report, "-F", "10000", "-e", "cpu-clock", cli, "-y", log],
                       cwd=cwd, capture_output=True)
        threads = subprocess.run(["perf", "report", "-i", report, "-n", "--sort", "pid", "--stdio"],
                                 capture_output=True, text=True).stdout
        rows = (line.split() for line in threads.splitlines() if "%" in line and not line.startswith("#"))
        samples = sorted(((int(fields[1]), int(fields[2].split(":")[0])) for fields in rows
                          if len(fields) >= 3 and fields[1].isdigit()), key=lambda t: t[1])
        # The first thread is the main one; the others read ahead and write.
        per_thread = ", ".join(f"{n / 10:.1f}" for n, _ in samples)
        print(f"  {k:>3} kw: {'; '.join(counts)}")
        print(f"          CPU ms by thread, in order of start: {per_thread}")
        os.remove(report)
    print()


def parse_only(text):
    """--only 200MB:1,100 -> ({"200MB"}, {1, 100}); empty for the whole table."""
    if not text:
        return {n for n, _ in SIZES}, set(KEYWORDS)
    sizes, _, counts = text.partition(":")
    return set(sizes.split(",")), {int(k) for k in counts.split(",")} if counts else set(KEYWORDS)


# The goals against the floor: (keywords, most kelvane-cli / floor may be).
FLOOR_GOALS = [(1, 1.2), (100, 1.4)]
# The goals against the peers: (log, keywords, peer, most kelvane-cli / peer
# may be).
GOALS = [
    ("200MB", 1, "grep", 0.6),
    ("200MB", 100, "grep", 0.25),
    ("200MB", 1, "ripgrep", 0.6),
    ("200MB", 100, "ripgrep", 0.4),
    ("10MB", 1, "grep", 0.8),
    ("10MB", 100, "grep", 0.4),
]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build/bench")
    parser.add_argument("--runs-small", type=int, default=9)
    parser.add_argument("--runs-large", type=int, default=5)
    parser.add_argument("--floor-rounds", type=int, default=11, help="at least 11")
    parser.add_argument("--skip-micro", action="store_true")
    parser.add_argument("--only", default="", help="e.g. 200MB:1,100; no callgrind, goals or microbenchmarks")
    parser.add_argument("--options-only", action="store_true", help="only the rows of the filtering options")
    args = parser.parse_args()
    data = os.path.join(args.build, "data")
    awk = os.path.abspath(os.path.join(os.path.dirname(__file__), "record_filter.awk"))
    generate(args.build, data)
    sizes, counts = parse_only(args.only)
    if args.options_only:
        for text, value, met in measure_options(args.build, data, args.runs_large):
            print(f"  {text:<52} {value:8.3f}  {'met' if met else 'MISSED'}")
        return

    medians = {}
    rss = {}
    print()
    print(f"{'log':>6} {'kw':>4}  {'command':<12} {'median s':>9} {'min s':>8} {'max s':>8} {'spread':>7}"
          f" {'CPU s':>7} {'peak RSS':>9}  {'kelvane/peer':>12}")
    for name, _ in SIZES:
        if name not in sizes:
            continue
        runs = args.runs_small if name == "10MB" else args.runs_large
        for k in KEYWORDS:
            if k not in counts:
                continue
            cmds = commands(args.build, data, name, k, awk)
            all_walls, all_cpus, peaks = measure(cmds, runs)
            kelvane_median = statistics.median(all_walls["kelvane-cli"])
            for label, *_ in cmds:
                walls = all_walls[label]
                med = statistics.median(walls)
                cpu = statistics.median(all_cpus[label])
                peak = peaks[label] / 1024
                medians[(name, k, label)] = med
                rss[(name, k, label)] = peak
                spread = (max(walls) - min(walls)) / med * 100
                ratio = "" if label == "kelvane-cli" else f"{kelvane_median / med:12.2f}"
                print(f"{name:>6} {k:>4}  {label:<12} {med:9.3f} {min(walls):8.3f} {max(walls):8.3f}"
                      f" {spread:6.0f}% {cpu:7.3f} {peak:7.1f}Mi  {ratio}", flush=True)
            print()
    if args.only:
        return

    floor = print_floor(args.build, data, max(args.floor_rounds, 11))
    print_profile(args.build, data)

    ir1, _ = callgrind_instructions(args.build, data, 1)
    ir100, _ = callgrind_instructions(args.build, data, 100)
    print(f"callgrind, 10MB log: 1 keyword {ir1:,} instructions, 100 keywords {ir100:,}"
          f" ({ir100 / ir1:.3f} x)")
    print()

    print("other logs and keyword sets, 200MB, kelvane-cli and dd bs=64K round-robin;"
          " callgrind on the 10MB log of each:")
    # At least as many rounds as the floor's: the goals compare these logs.
    others = measure_others(args.build, data, max(args.runs_large, args.floor_rounds, 11))
    sizes = {log: os.path.getsize(log_path(data, log, "200MB")) for log, _, _ in LOGS}
    per_byte = {}
    print(f"{'log':>6} {'keywords':>9} {'median s':>9} {'min s':>8} {'max s':>8} {'CPU s':>7}"
          f" {'kelvane/dd':>10} {'instr/byte':>10}")
    for label, (med, low, high, cpu) in others.items():
        log, k = label.split(" ")
        if k == "dd":
            continue
        ir, size = callgrind_instructions(args.build, data, int(k) if k.isdigit() else k, log,
                                          "ukw" if log == "utf8" else "kw")
        per_byte[label] = ir / size
        ratio = med / others[f"{log} dd"][0]
        print(f"{log:>6} {k:>9} {med:9.3f} {low:8.3f} {high:8.3f} {cpu:7.3f} {ratio:10.2f} {ir / size:10.3f}")
    print()

    goals = measure_options(args.build, data, args.runs_large)
    for k, most in FLOOR_GOALS:
        goals.append((f"200MB/{k} kw: kelvane-cli / floor <= {most}", floor[(k, False)], floor[(k, False)] <= most,
                       f"on 2 cores {floor[(k, True)]:.3f}"))
    for name, k, peer, most in GOALS:
        value = medians[(name, k, "kelvane-cli")] / medians[(name, k, peer)]
        goals.append((f"{name}/{k} kw: kelvane-cli / {peer} <= {most}", value, value <= most))
    rss_k = [rss[(n, k, "kelvane-cli")] for n, _ in SIZES for k in KEYWORDS]
    # Growth with the input, for each keyword set: a larger table of
    # keywords may take a few pages more, whatever the input.
    growth = max(abs(rss[(SIZES[-1][0], k, "kelvane-cli")] - rss[(SIZES[0][0], k, "kelvane-cli")])
                 for k in KEYWORDS)
    peak_mib, growth_mib = memory_bound()
    goals += [
        ("callgrind 100 kw / 1 kw <= 1.3", ir100 / ir1, ir100 / ir1 <= 1.3),
        (f"peak RSS <= {peak_mib:g} MiB (largest, MiB)", max(rss_k), max(rss_k) <= peak_mib),
        (f"peak RSS 10MB vs 200MB (difference, MiB) <= {growth_mib:g}", growth, growth <= growth_mib),
    ]
    for k in (1, 100):
        for log, peer, most in (("lf", "crlf", 1.15), ("utf8", "crlf", 1.15), ("utf8", "crlf", 1.10)):
            value = per_byte[f"{log} {k}"] / per_byte[f"{peer} {k}"]
            goals.append((f"instr/byte {log} / {peer} log, {k} kw <= {most}", value, value <= most))
    for k in (1, 100):
        for log in ("lf", "utf8"):
            value = (others[f"{log} {k}"][0] / sizes[log]) / (others[f"crlf {k}"][0] / sizes["crlf"])
            goals.append((f"200MB wall s/byte {log} / crlf log, {k} kw <= 1.15", value, value <= 1.15))
    for k in HARD_SETS:
        value = others[f"crlf {k}"][0] / others["crlf 100"][0]
        goals.append((f"200MB {k} set / 100 kw <= 2.0", value, value <= 2.0))
        value = per_byte[f"crlf {k}"] / per_byte["crlf 100"]
        goals.append((f"instr/byte {k} set / 100 kw <= 2.0", value, value <= 2.0))
    print("goals:")
    for text, value, met, *beside in goals:
        print(f"  {text:<52} {value:8.3f}  {'met' if met else 'MISSED':<6}  {''.join(beside)}".rstrip())

    if not args.skip_micro:
        print()
        print("microbenchmarks of the pass over the 10MB log in /dev/shm:", flush=True)
        subprocess.run([os.path.join(args.build, "bench", "kelvane_pass_bench"),
                        os.path.join(data, "log10MB.txt"), os.path.join(data, "kw")], check=True)


if __name__ == "__main__":
    main()
