#!/usr/bin/env python3
"""Server windows and UI lateness of the whole client, against bare WebKit windows.

    bench/whole_program.py BUILD_DIR RUNS RESULTS_TSV

Runs BUILD_DIR/bench/client_probe (the client with a probe inside) and BUILD_DIR/bench/bare_webview
--probe in turn, RUNS times each after one unrecorded warm-up of each, and drives both through the
probe (bench/probe.hpp). Everything happens in the private world of tools/e2e-namespace.sh (root
only): its own network with only loopback, test names in /etc/hosts, a throw-away test CA, its own
Xvfb, and the local test server (tools/test-server) as three servers that answer and one that
accepts and never answers. Each run has fresh home and XDG folders; the client's profiles file
lists the three servers.

Per run it records, one "program<TAB>figure<TAB>value" line each:
  pss-N, private-N  memory with N server windows open (N = 0..3), SETTLE seconds after the Nth
                    window's page finished loading: PSS and private (USS) summed over the program
                    and all its descendants (WebKit's web and network processes), in kB
  idle-*            lateness of a 10 ms timer on the UI thread, nothing else going on (ms)
  checks-*          the same while eight server checks of the silent server hang (client only)
  checks-state      how long the selection page then waits for one `state` call (ms)
  heavy-*           the same while the first server window loads a page that keeps its web
                    process busy; for the client, eight more checks hang meanwhile
  (* = p50, p99, max)
  state-N           for the client with N profiles (N = 10, 1,000, 10,000): the median of five
                    `state` calls as the selection page waits for them, bridge included (ms)
"""
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
ROOT = HERE.parent
SETTLE = float(os.environ.get("SETTLE", "2"))
LATENESS_MS = 3000
PROFILE_IDS = ["a1" * 12, "b2" * 12, "c3" * 12]
INSTANCE_ID = "0123456789abcdef0123456789abcdef"  # the test server's default answer


def enter_namespace():
    if os.geteuid() != 0:
        sys.exit("whole_program.py: the private namespace needs root")
    certs = tempfile.mkdtemp(prefix="verdanta-bench-certs.")
    try:
        subprocess.run([ROOT / "tools/test-certs.sh", certs], check=True, stdout=subprocess.DEVNULL)
        environment = dict(os.environ, VERDANTA_BENCH_CERTS=certs)
        return subprocess.run([ROOT / "tools/e2e-namespace.sh", Path(certs) / "ca.pem",
                               sys.executable, __file__, *sys.argv[1:]], env=environment).returncode
    finally:
        shutil.rmtree(certs, ignore_errors=True)


class Helpers:
    """Processes that live for the whole benchmark; stopped at the end."""

    def __init__(self):
        self.processes = []

    def start(self, command, **options):
        process = subprocess.Popen(command, **options)
        self.processes.append(process)
        return process

    def stop(self):
        for process in reversed(self.processes):
            process.terminate()
        for process in self.processes:
            try:
                process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                process.kill()


def start_server(helpers, work, behaviour):
    certs = Path(os.environ["VERDANTA_BENCH_CERTS"])
    config = Path(tempfile.mkstemp(dir=work, suffix=".json")[1])
    config.write_text(behaviour)
    server = helpers.start(
        ["/usr/bin/python3", ROOT / "tools/test-server/verdanta_test_server.py",
         "--cert", certs / "server.pem", "--key", certs / "server.key", "--config", config,
         "--exit-with-stdin"],
        stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    first = server.stdout.readline().split()
    if first[:1] != ["PORT"]:
        raise RuntimeError("the test server did not start")
    return int(first[1])


def start_display(helpers, work):
    read_end, write_end = os.pipe()
    helpers.start(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1920x1080x24",
                   "-nolisten", "tcp"], pass_fds=(write_end,), stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as numbers:
        return ":" + numbers.readline().strip()


def family(pid):
    """The process and all its descendants."""
    parent = {}
    for entry in Path("/proc").iterdir():
        if entry.name.isdigit():
            try:
                stat = (entry / "stat").read_text()
            except OSError:
                continue
            parent[int(entry.name)] = int(stat.rsplit(")", 1)[1].split()[1])
    members, grew = {pid}, True
    while grew:
        grew = False
        for child, its_parent in parent.items():
            if its_parent in members and child not in members:
                members.add(child)
                grew = True
    return members


def memory_kb(pid):
    pss = private = 0
    for member in family(pid):
        try:
            lines = Path(f"/proc/{member}/smaps_rollup").read_text().splitlines()
        except OSError:
            continue
        for line in lines:
            name, _, rest = line.partition(":")
            if name == "Pss":
                pss += int(rest.split()[0])
            elif name in ("Private_Clean", "Private_Dirty"):
                private += int(rest.split()[0])
    return pss, private


class Program:
    """A probed program, driven line by line."""

    def __init__(self, command, home, display):
        for folder in (".config", ".local/share", ".cache", ".local/state", "runtime"):
            (home / folder).mkdir(parents=True, exist_ok=True)
        (home / "runtime").chmod(0o700)
        environment = {
            "PATH": os.environ["PATH"], "LANG": os.environ.get("LANG", "C.UTF-8"),
            "DISPLAY": display, "HOME": str(home),
            "XDG_CONFIG_HOME": str(home / ".config"), "XDG_DATA_HOME": str(home / ".local/share"),
            "XDG_CACHE_HOME": str(home / ".cache"), "XDG_STATE_HOME": str(home / ".local/state"),
            "XDG_RUNTIME_DIR": str(home / "runtime"),
            "GDK_BACKEND": "x11", "NO_AT_BRIDGE": "1", "GIO_USE_VFS": "local",
        }
        self.log = open(home / "output.log", "w")
        self.process = subprocess.Popen(command, env=environment, stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=self.log, text=True,
                                        start_new_session=True)

    def ask(self, request, timeout=60):
        self.process.stdin.write(request + "\n")
        self.process.stdin.flush()
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            line = self.process.stdout.readline()
            if not line:
                raise RuntimeError(f"the program ended during '{request}'")
            if line.startswith("ok"):
                return line.split()[1:]
            if line.startswith("error"):
                raise RuntimeError(f"'{request}': {line.strip()}")
        raise RuntimeError(f"no answer to '{request}'")

    def memory(self):
        time.sleep(SETTLE)
        return memory_kb(self.process.pid)

    def stop(self):
        members = family(self.process.pid)
        self.process.terminate()
        try:
            self.process.wait(timeout=5)
        except subprocess.TimeoutExpired:
            pass
        for member in members:
            try:
                os.kill(member, signal.SIGKILL)
            except ProcessLookupError:
                pass
        self.process.wait()
        self.log.close()


def write_profiles(home, origins, ids=PROFILE_IDS):
    folder = home / ".config/org.verdanta.Desktop"
    folder.mkdir(parents=True, exist_ok=True)
    profiles = ",".join(
        f'{{"id":"{id}","name":"Server {n}","color":"green","origin":"{origin}",'
        f'"instanceId":"{INSTANCE_ID}"}}'
        for n, (id, origin) in enumerate(zip(ids, origins), start=1))
    (folder / "profiles.json").write_text(f'{{"profiles":[{profiles}],"pendingDelete":[]}}')


def one_run(name, build, work, servers, silent, record):
    # Short paths: the engine's sockets in the runtime folder must fit a socket address.
    home = Path(tempfile.mkdtemp(dir=work, prefix=name[0]))
    # A display of its own: what one program leaves on the root window (an accessibility bus's
    # address) must not reach the next.
    display_helpers = Helpers()
    display = start_display(display_helpers, work)
    origins = [f"https://server.example:{port}" for port in servers]
    if name == "client":
        write_profiles(home, origins)
        program = Program([build / "bench/client_probe"], home, display)
        targets = PROFILE_IDS
    else:
        program = Program([build / "bench/bare_webview", "--probe"], home, display)
        targets = [origin + "/" for origin in origins]
    figures = []
    try:
        program.ask("wait-first")
        figures += zip(("pss-0", "private-0"), program.memory())
        for count, target in enumerate(targets, start=1):
            program.ask(f"open {target}")
            figures += zip((f"pss-{count}", f"private-{count}"), program.memory())
        late = program.ask("lateness 2000")
        figures += zip(("idle-p50", "idle-p99", "idle-max"), late)
        if name == "client":
            program.ask(f"checks 8 https://server.example:{silent}")
            late = program.ask(f"lateness {LATENESS_MS}")
            figures += zip(("checks-p50", "checks-p99", "checks-max"), late)
            figures.append(("checks-state", program.ask("time-state")[0]))
            program.ask(f"checks 8 https://server.example:{silent}")
        program.ask(f"load {origins[-1]}/heavy")
        late = program.ask(f"lateness {LATENESS_MS}")
        figures += zip(("heavy-p50", "heavy-p99", "heavy-max"), late)
    except RuntimeError as failure:
        print(f"  {name}: {failure}", file=sys.stderr)
        print("    | " + "\n    | ".join((home / "output.log").read_text().splitlines()[-5:]),
              file=sys.stderr)
    finally:
        program.stop()
        display_helpers.stop()
        shutil.rmtree(home, ignore_errors=True)
    if record:
        shown = {figure: value for figure, value in figures}
        print(f"  {name:7} " + "  ".join(
            f"{figure} {shown.get(figure, '–')}"
            for figure in ("pss-0", "pss-3", "private-3", "checks-p99", "heavy-p99")
            if name == "client" or not figure.startswith("checks")), flush=True)
    return [(name, figure, value) for figure, value in figures]


def state_run(build, work, count):
    """The median time of five `state` calls of a client with `count` profiles."""
    home = Path(tempfile.mkdtemp(dir=work, prefix="s"))
    display_helpers = Helpers()
    display = start_display(display_helpers, work)
    write_profiles(home, [f"https://server{n}.example" for n in range(count)],
                   [f"{n:024x}" for n in range(count)])
    program = Program([build / "bench/client_probe"], home, display)
    try:
        program.ask("wait-first")
        return statistics.median(float(program.ask("time-state")[0]) for _ in range(5))
    except RuntimeError as failure:
        print(f"  state with {count} profiles: {failure}", file=sys.stderr)
        return None
    finally:
        program.stop()
        display_helpers.stop()
        shutil.rmtree(home, ignore_errors=True)


def main():
    if len(sys.argv) != 4 or not sys.argv[2].isdigit() or int(sys.argv[2]) < 1:
        sys.exit(__doc__)
    if os.environ.get("VERDANTA_E2E_NAMESPACE") != "inside":
        return enter_namespace()
    build, runs, results = Path(sys.argv[1]).resolve(), int(sys.argv[2]), Path(sys.argv[3])
    for program in (build / "bench/client_probe", build / "bench/bare_webview"):
        if not os.access(program, os.X_OK):
            sys.exit(f"{program} is missing; build it first (make build)")
    work = Path(tempfile.mkdtemp(prefix="vb"))
    helpers = Helpers()
    try:
        servers = [start_server(helpers, work, "{}") for _ in PROFILE_IDS]
        silent = start_server(helpers, work, '{"behaviour": "silent"}')
        print(f"Server windows and UI lateness, {runs} runs each, settle {SETTLE} s, "
              f"{os.cpu_count()} cores, load {' '.join(open('/proc/loadavg').read().split()[:3])}",
              flush=True)
        rows = []
        for name in ("client", "bare"):
            one_run(name, build, work, servers, silent, record=False)
        for _ in range(runs):
            for name in ("client", "bare"):
                rows += one_run(name, build, work, servers, silent, record=True)
        for _ in range(runs):
            times = {count: state_run(build, work, count) for count in (10, 1000, 10000)}
            print("  state   " + "  ".join(f"{count} profiles {time} ms"
                                       for count, time in times.items()), flush=True)
            rows += [("client", f"state-{count}", time) for count, time in times.items()
                     if time is not None]
        results.parent.mkdir(parents=True, exist_ok=True)
        results.write_text("".join(f"{name}\t{figure}\t{value}\n" for name, figure, value in rows))
    finally:
        helpers.stop()
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
