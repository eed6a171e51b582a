#!/usr/bin/env python3
"""The fewest commands that finish a level, by a breadth-first search over what the
player types on each beat, on a model of the robot in whole cells.

    tools/level_par.py content/levels/Keys.txt [more.txt ...]

prints, per level, the fewest commands and a solution of that many in the format of
content/levels/NAME.solution. The model: on each beat the robot goes one cell at full
speed, one cell every second beat at half speed (forward or back), turns a quarter
turn at the beat keeping its speed, and stops in the cell before a wall. It knows the
board's goals and the Key, Door, Switch and Shutter of mechanisms.as; a Guard is left
out, since waiting costs no command and a solution can always wait for it. A beat
without a command costs nothing, so the search is 0-1: waiting first, then commands.
The real robot eases into speeds and turns, so the model's solution is a lower bound and
a guide to timing: the shipped solution is checked by the game's own tests."""

import collections
import re
import sys

HEADINGS = {"east": 0, "south": 1, "west": 2, "north": 3}
STEP = [(1, 0), (0, 1), (-1, 0), (0, -1)]
# Command: (bits, speed in half cells a beat or None to keep it, quarter turns)
COMMANDS = [("0", 0, 0), ("1", 2, 0), ("00", 1, 0), ("01", None, -1), ("10", None, 1),
            ("11", -1, 0), ("000", None, 0)]


class Level:
    def __init__(self, text):
        self.walls = set()
        self.goals = []  # native goal cells
        self.entities = []  # (class, x, y, data)
        self.start = None
        heading = 0
        rows = []
        lines = iter(text.splitlines())
        for line in lines:
            words = line.split()
            if not words or words[0].startswith("#"):
                continue
            if words[0] == "robot" and "heading" in words:
                value = words[words.index("heading") + 1]
                heading = HEADINGS.get(value, int(value) if value.isdigit() else 0)
            elif words[0] == "board":
                for row in lines:
                    if row.strip() == "end":
                        break
                    rows.append(row.rstrip("\n"))
            elif words[0] == "entity":
                m = re.match(r'entity (?:script \S+ class (\w+)|(Goal)) at (\d+) (\d+)'
                             r'(?:.* data "([^"]*)")?', line)
                if m:
                    kind = m.group(1) or m.group(2)
                    self.entities.append((kind, int(m.group(3)), int(m.group(4)),
                                          m.group(5) or ""))
        for y, row in enumerate(rows):
            for x, c in enumerate(row):
                if c == "#":
                    self.walls.add((x, y))
                elif c == "R":
                    self.start = (x, y)
                elif c == "G":
                    self.goals.append((x, y))
        self.width = max(len(r) for r in rows)
        self.height = len(rows)
        self.heading = heading
        self.goals += [(x, y) for kind, x, y, _ in self.entities if kind == "Goal"]

    def wall(self, x, y):
        return (x, y) in self.walls or not (0 <= x < self.width and 0 <= y < self.height)


def search(level, limit=12):
    keys = [(x, y, d) for k, x, y, d in level.entities if k == "Key"]
    doors = [(x, y, d) for k, x, y, d in level.entities if k == "Door"]
    switches = [(x, y, d) for k, x, y, d in level.entities if k == "Switch"]
    shutters = [(x, y, d) for k, x, y, d in level.entities if k == "Shutter"]

    # A state: position, heading, speed (half cells a beat), half a cell gone, then the
    # mechanisms: goals done, keys carried, keys used, doors open, switches lit,
    # shutters open, shutters passed.
    def enter(s, x, y):
        goals, carried, used, opened, lit, shut_open, passed = s
        for i, g in enumerate(level.goals):
            if g == (x, y):
                goals |= 1 << i
        for i, (kx, ky, _) in enumerate(keys):
            if (kx, ky) == (x, y) and not (carried | used) >> i & 1:
                carried |= 1 << i
        for i, (dx, dy, colour) in enumerate(doors):
            if (dx, dy) != (x, y) or opened >> i & 1:
                continue
            for k, (_, _, kc) in enumerate(keys):
                if kc == colour and carried >> k & 1:
                    carried &= ~(1 << k)
                    used |= 1 << k
                    opened |= 1 << i
                    break
        for i, (sx, sy, _) in enumerate(switches):
            if (sx, sy) == (x, y):
                lit ^= 1 << i
        for i, (sx, sy, _) in enumerate(shutters):
            if (sx, sy) == (x, y) and shut_open >> i & 1:
                passed |= 1 << i
        return goals, carried, used, opened, lit, shut_open, passed

    def done(s):
        goals, _, _, opened, lit, _, passed = s
        return (goals == (1 << len(level.goals)) - 1 and opened == (1 << len(doors)) - 1
                and lit == (1 << len(switches)) - 1 and passed == (1 << len(shutters)) - 1)

    def beat(state, command):
        x, y, h, v, half, s = state
        if command is not None:
            _, speed, turn = command
            goals, carried, used, opened, lit, shut_open, passed = s
            shut_open ^= ((1 << len(shutters)) - 1) & ~passed  # every command flips them
            s = (goals, carried, used, opened, lit, shut_open, passed)
            h = (h + turn) % 4
            if speed is not None:
                v, half = speed, 0
        if v == 0:
            return (x, y, h, v, half, s)
        cells = 1 if abs(v) == 2 else (1 if half else 0)
        half = 0 if abs(v) == 2 else 1 - half
        if cells:
            dx, dy = STEP[h]
            if v < 0:
                dx, dy = -dx, -dy
            if level.wall(x + dx, y + dy):
                return (x, y, h, 0, 0, s)
            x, y = x + dx, y + dy
            s = enter(s, x, y)
        return (x, y, h, v, half, s)

    lit = sum(1 << i for i, (_, _, d) in enumerate(switches) if d == "on")
    opened = sum(1 << i for i, (_, _, d) in enumerate(shutters) if d == "open")
    s0 = enter((0, 0, 0, 0, lit, opened, 0), *level.start)
    start = (level.start[0], level.start[1], level.heading, 0, 0, s0)
    # 0-1 breadth-first: a silent beat costs nothing, a command one.
    best = {start: 0}
    back = {start: None}
    queue = collections.deque([start])
    while queue:
        state = queue.popleft()
        cost = best[state]
        if done(state[5]):
            return cost, path(back, state)
        if cost > limit:
            break
        for command in [None] + COMMANDS:
            nxt = beat(state, command)
            c = cost + (command is not None)
            if nxt not in best or c < best[nxt]:
                best[nxt] = c
                back[nxt] = (state, command)
                if command is None:
                    queue.appendleft(nxt)
                else:
                    queue.append(nxt)
    return None, []


def path(back, state):
    beats = []
    while back[state] is not None:
        state, command = back[state]
        beats.append(command[0] if command else ".")
    return list(reversed(beats))


def main(paths):
    for p in paths:
        with open(p) as f:
            level = Level(f.read())
        cost, beats = search(level)
        name = p.rsplit("/", 1)[-1].rsplit(".", 1)[0]
        if cost is None:
            print(f"{name}: no solution within the search's limit")
            continue
        while beats and beats[-1] == ".":
            beats.pop()
        print(f"{name}: {cost} commands: {' '.join(beats)}")


if __name__ == "__main__":
    main(sys.argv[1:])
