"""Runs a command and reports, from /proc, the CPU time it used between 10 seconds
after its start and 10 + SECONDS, and its peak resident memory. With --stop the
command is ended (SIGTERM) once measured, for programs that run until closed, such
as the window; otherwise it is waited for.

    measure-process.py [--stop] SECONDS OUT.json command [argument...]
"""
import json
import os
import subprocess
import sys
import time

arguments = sys.argv[1:]
stop = arguments[:1] == ["--stop"]
if stop:
    arguments = arguments[1:]
seconds, out, command = float(arguments[0]), arguments[1], arguments[2:]
ticks = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / ticks  # utime + stime


def peak_rss_mb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024
    return None


process = subprocess.Popen(command, stdout=sys.stdout)
time.sleep(10)  # start-up and the first searches are not the steady cost
start_cpu, start = cpu_seconds(process.pid), time.monotonic()
time.sleep(seconds)
used, elapsed = cpu_seconds(process.pid) - start_cpu, time.monotonic() - start
peak = peak_rss_mb(process.pid)
if stop:
    process.terminate()
process.wait()
with open(out, "w") as f:
    json.dump({"cpu_percent": 100 * used / elapsed, "cpu_seconds": used, "seconds": elapsed, "peak_rss_mb": peak}, f)
