"""Runs a command and reports, from /proc, the CPU time it used between 10 seconds
after its start and 10 + SECONDS, and its peak resident memory.

    measure-process.py SECONDS OUT.json command [argument...]
"""
import json
import os
import subprocess
import sys
import time

seconds, out, command = float(sys.argv[1]), sys.argv[2], sys.argv[3:]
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
process.wait()
with open(out, "w") as f:
    json.dump({"cpu_percent": 100 * used / elapsed, "cpu_seconds": used, "seconds": elapsed, "peak_rss_mb": peak}, f)
