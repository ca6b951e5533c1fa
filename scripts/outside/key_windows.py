#!/usr/bin/env python3
"""scripts/outside/key_windows.py DIR [--keys]: where each key's time went, from a typing that
scripts/race-visual recorded with TRACE (DIR holds perf.data and keys).

For each key, from its press to its pixels: until the main thread runs, the main thread's span (how much of it
on a processor, asleep and waiting for one, and what woke it), the X server after the main thread's last run,
and from then until the probe saw the pixels (the probe's polling); which threads of the program, the X server and
the probe ran meanwhile; the main thread's page faults, when PROBE_EVENTS records them; and the main thread's
processor time between keys. Prints the medians (means in
brackets), and each key with --keys."""
import collections
import re
import statistics
import subprocess
import sys

HEAD = re.compile(r"^\s*(.+?)\s+(-?\d+)/(\d+)\s+\[\d+\]\s+([\d.]+):\s+([\w:-]+):\s*(.*)$")
SWITCH = re.compile(r"prev_comm=(.*?) prev_pid=(\d+) .*?prev_state=(\S+) ==> next_comm=(.*?) next_pid=(\d+)")
WAKEUP = re.compile(r"comm=(.*?) pid=(\d+)")


def events(folder):
    """The trace's events in time order: (ms, event, process, thread, command, fields)."""
    text = subprocess.run(["perf", "script", "-i", f"{folder}/perf.data", "-F", "comm,pid,tid,cpu,time,event,trace"],
                          capture_output=True, text=True, errors="replace", check=True).stdout
    found = []
    for line in text.splitlines():
        if match := HEAD.match(line):
            command, process, thread, seconds, event, fields = match.groups()
            found.append((float(seconds) * 1e3, event, int(process), int(thread), command, fields))
    found.sort(key=lambda event: event[0])
    return found


def overlap(intervals, begin, end):
    return sum(max(0.0, min(stop, end) - max(start, begin)) for start, stop in intervals)


def main():
    folder = sys.argv[1]
    lines = open(f"{folder}/keys").read().splitlines()
    ids = dict(line.split() for line in lines[:3])
    program, probe, server = int(ids["program"]), int(ids["probe"]), int(ids["server"])
    keys = [tuple(map(float, line.split())) for line in lines[3:] if line.strip()]
    watched = {probe, server}

    running, names = {}, {}
    ran = collections.defaultdict(list)  # thread: its runs on a processor
    sleeps = []  # the main thread's: [from, to, state, woken at, by whom]
    sleeping = None
    faults = []
    all_events = events(folder)
    # The program's threads are those that left a processor as its own; others' runs are not counted.
    ours = {thread for _, _, process, thread, _, _ in all_events if process == program}
    for at, event, process, thread, command, fields in all_events:
        if event == "sched:sched_switch":
            before, before_id, state, after, after_id = SWITCH.search(fields).groups()
            before_id, after_id = int(before_id), int(after_id)
            names[before_id], names[after_id] = before, after
            if before_id in running:
                ran[before_id].append((running.pop(before_id), at))
            if after_id in ours or after_id in watched:
                running[after_id] = at
            if before_id == program:
                sleeping = [at, None, state, None, None]
            if after_id == program and sleeping:
                sleeping[1] = at
                sleeps.append(sleeping)
                sleeping = None
        elif event == "sched:sched_wakeup":
            if int(WAKEUP.search(fields).group(2)) == program and sleeping and sleeping[3] is None:
                sleeping[3], sleeping[4] = at, command
        elif "fault" in event and thread == program:
            faults.append(at)
    main_runs = sorted(ran[program])
    server_runs = sorted(ran.get(server, []))

    rows = []
    for index, (pressed, shown) in enumerate(keys):
        inside = [(start, stop) for start, stop in main_runs if stop > pressed and start < shown]
        if not inside:
            continue
        first, last = max(inside[0][0], pressed), min(inside[-1][1], shown)
        after = [stop for start, stop in server_runs if stop > last and start < shown]
        server_done = min(after[-1], shown) if after else last
        asleep = waiting = 0.0
        wakers = collections.Counter()
        for start, stop, state, woken, waker in sleeps:
            if stop is None or stop <= first or start >= last:
                continue
            span = min(stop, last) - max(start, first)
            # Asleep until woken, then waiting for a processor; preempted, waiting all along.
            slept = max(0.0, min(woken, last) - max(start, first)) if woken is not None else (
                0.0 if state.startswith("R") else span)
            asleep += slept
            waiting += span - slept
            if slept > 0.05:
                wakers[waker or "a timer"] += slept
        others = collections.Counter()
        for thread, runs in ran.items():
            if thread != program and (busy := overlap(runs, pressed, shown)) > 0.01:
                others["the X server" if thread == server else "the probe" if thread == probe else
                       names.get(thread, str(thread))] += busy
        between = overlap(main_runs, shown, keys[index + 1][0]) if index + 1 < len(keys) else None
        rows.append({
            "latency": shown - pressed, "to main": first - pressed, "main span": last - first,
            "main on cpu": overlap(main_runs, first, last), "asleep": asleep, "waiting for a cpu": waiting,
            "server after main": server_done - last, "then seen": shown - server_done,
            "faults": sum(pressed <= at <= shown for at in faults), "others": others, "woken by": wakers,
            "main between keys": between,
        })

    def figure(name):
        values = [row[name] for row in rows if row[name] is not None]
        return f"{name} {statistics.median(values):.2f} ({statistics.mean(values):.2f})"

    print(f"{len(rows)} keys: " + ", ".join(figure(name) for name in (
        "latency", "to main", "main span", "main on cpu", "asleep", "waiting for a cpu", "server after main",
        "then seen", "faults", "main between keys")))
    for title in ("others", "woken by"):
        total = collections.Counter()
        for row in rows:
            total.update(row[title])
        print(f"{title}, ms a key: " + ", ".join(f"{name} {ms / len(rows):.2f}" for name, ms in total.most_common(8)))
    if "--keys" in sys.argv:
        for row in rows:
            print(" ".join(f"{name} {value:.2f}" for name, value in row.items() if isinstance(value, float)))


if __name__ == "__main__":
    main()
