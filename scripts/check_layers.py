#!/usr/bin/env python3
"""Checks that every #include of the sources points down the rooms' order.

Run through scripts/check_layers.sh, at the top of a git tree (elsewhere, or
with no source file, it fails). Every source file of the tree (every C or C++
file git knows or would add, and every file an include reaches) gets a room by
its path; a file whose path names no room fails. Every include is resolved as
the compiler would (quotes: the including file's folder first, then the tree's
root; angle brackets: the tree's root), whatever its spelling: spaces around
'#', the '%:' digraph, comments inside the line, line splices, relative paths.
An include the check cannot follow (a macro, an unclosed name) fails, and so
do a quoted include that names no file, one that leaves the tree and one that
could reach a file of the tree only through another include folder.

The rooms, lowest first (a room uses its own files and the rooms below it):

  base             text, keys, the door file, files, results
  platform         console, keyboard, clock, random source, the line
  game/records     record types, their codecs and record-file edits
  game/rules       whole-number helpers the formulas share
  game/door        the door towards the caller
  game/context.h   the Game context every routine receives
  game/files       the game's files for a Game: load, save, news, reports
  game/screens     screens many subsystems share
  game/economy, game/warfare, game/diplomacy, game/planetary
                   the subsystems, side by side: one uses another only where
                   SUBSYSTEM_ORDER below declares it
  game/session     the session on top

The programs beside the game (install with its kit, qhdoor, baudlock) use
base and platform only. fuzz, bench and tests may include anything; nothing
else includes them.

The libraries of CMakeLists.txt follow the same order: each room's library
links only libraries of the rooms it may include.
"""

import os
import re
import subprocess
import sys

# (room, path prefix or exact file, rank), lowest rank first. A file takes
# the room of the longest prefix that matches its path.
GAME_ROOMS = [
    ("base", "base/", 0),
    ("platform", "platform/", 1),
    ("records", "game/records/", 2),
    ("rules", "game/rules/", 3),
    ("door", "game/door/", 4),
    ("context", "game/context.h", 5),
    ("files", "game/files/", 6),
    ("screens", "game/screens/", 7),
    ("economy", "game/economy/", 8),
    ("warfare", "game/warfare/", 8),
    ("diplomacy", "game/diplomacy/", 8),
    ("planetary", "game/planetary/", 8),
    ("session", "game/session/", 9),
]

# Which subsystem uses which: (user, used), and what follows from them (a
# subsystem may use what the ones it uses do). Every other include between two
# subsystems fails. The pairs must not form a cycle.
SUBSYSTEM_ORDER = [
    ("warfare", "economy"),
    ("planetary", "warfare"),
    ("planetary", "diplomacy"),
]

# The programs beside the game, each with the program rooms it may use
# besides base and platform.
PROGRAM_ROOMS = [
    ("kit", "install/kit/", []),
    ("install", "install/", ["kit"]),
    ("qhdoor", "qhdoor/", []),
    ("baudlock", "baudlock/", []),
]
PROGRAM_USES_GAME = {"base", "platform"}

# Beside everything: they may include any file; no other room includes them.
TOOL_ROOMS = [
    ("fuzz", "fuzz/"),
    ("bench", "bench/"),
    ("tests", "tests/"),
]

# Temporary exceptions, each one include of one file, to be removed when the
# arrow is gone. Nothing else is ever excepted.
TEMPORARY_EXCEPTIONS = []

# Every file of these kinds is checked, and so is any other file an include
# reaches.
SOURCE_SUFFIXES = (".h", ".hh", ".hpp", ".hxx", ".h++", ".inc", ".inl", ".ipp", ".tpp", ".def",
                   ".c", ".cc", ".cpp", ".cxx", ".c++")

# Libraries of CMakeLists.txt not made by cts_library(name folder...), with a
# file that stands for their room.
OTHER_LIBRARIES = {"cts_context": "game/context.h"}


def room_of(path):
    """(kind, room, rank) of a tree path, or None when it has no room."""
    best = None
    for room, prefix, rank in GAME_ROOMS:
        if matches(path, prefix) and (best is None or len(prefix) > len(best[3])):
            best = ("game", room, rank, prefix)
    for room, prefix, _ in PROGRAM_ROOMS:
        if matches(path, prefix) and (best is None or len(prefix) > len(best[3])):
            best = ("program", room, None, prefix)
    for room, prefix in TOOL_ROOMS:
        if matches(path, prefix) and (best is None or len(prefix) > len(best[3])):
            best = ("tool", room, None, prefix)
    return None if best is None else best[:3]


def matches(path, prefix):
    return path.startswith(prefix) if prefix.endswith("/") else path == prefix


def strip_comments(text):
    """The text with its comments blanked (newlines kept) and its line
    splices joined onto the line where they start."""
    # A splice joins two lines; keep the line count by moving the newline to
    # the end of the joined line.
    lines = []
    pending = ""
    extra = 0
    for line in text.split("\n"):
        if line.endswith("\\"):
            pending += line[:-1]
            extra += 1
            continue
        lines.append(pending + line + "\n" * extra)
        pending = ""
        extra = 0
    if pending:
        lines.append(pending + "\n" * extra)
    text = "\n".join(lines)
    token = re.compile(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', re.S)

    def blank(m):
        s = m.group(0)
        if s.startswith("//"):
            return ""
        if s.startswith("/*"):
            return " " + "\n" * s.count("\n")
        return s

    return token.sub(blank, text)


DIRECTIVE = re.compile(r"^[ \t\f\v]*(?:#|%:)[ \t\f\v]*(include|include_next|import)\b(.*)$")
NAMED = re.compile(r'^[ \t\f\v]*(?:"([^"\n]*)"|<([^>\n]*)>)')


def includes_of(text):
    """(line number, written form, quoted?, name or None) of every include."""
    found = []
    for number, line in enumerate(strip_comments(text).split("\n"), start=1):
        m = DIRECTIVE.match(line)
        if not m:
            continue
        rest = m.group(2)
        n = NAMED.match(rest)
        written = ("#" + m.group(1) + rest).strip()
        if not n:
            found.append((number, written, None, None))
        elif n.group(1) is not None:
            found.append((number, written, True, n.group(1)))
        else:
            found.append((number, written, False, n.group(2)))
    return found


def resolve(root, including, quoted, name):
    """The tree path an include names, '' for a header outside the tree, or
    None for a quoted name that is nowhere."""
    candidates = []
    if quoted:
        candidates.append(os.path.join(os.path.dirname(including), name))
    candidates.append(name)
    for candidate in candidates:
        normal = os.path.normpath(candidate)
        if normal.startswith("..") or os.path.isabs(normal):
            if os.path.isfile(os.path.join(root, normal)):
                return "../" + normal
            continue
        if os.path.isfile(os.path.join(root, normal)):
            return normal.replace(os.sep, "/")
    return None if quoted else ""


def check_order():
    subsystems = {room for room, _, rank in GAME_ROOMS if rank == 8}
    uses = {}
    for user, used in SUBSYSTEM_ORDER:
        if user not in subsystems or used not in subsystems:
            return "SUBSYSTEM_ORDER names a room that is not a subsystem: %s -> %s" % (user, used)
        uses.setdefault(user, set()).add(used)
    state = {}

    def visit(room):
        if state.get(room) == 1:
            return True
        if state.get(room) == 2:
            return False
        state[room] = 1
        for used in uses.get(room, ()):
            if visit(used):
                return True
        state[room] = 2
        return False

    for room in subsystems:
        if visit(room):
            return "SUBSYSTEM_ORDER has a cycle through %s" % room
    return None


def reachable(room):
    """The subsystems a subsystem may use by SUBSYSTEM_ORDER."""
    seen = set()
    todo = [room]
    while todo:
        current = todo.pop()
        for user, used in SUBSYSTEM_ORDER:
            if user == current and used not in seen:
                seen.add(used)
                todo.append(used)
    return seen


def verdict(source, target):
    """Why the include from source to target breaks the order, or None."""
    skind, sroom, srank = source
    tkind, troom, trank = target
    if skind == "tool":
        return None
    if tkind == "tool":
        return "only fuzz, bench and tests include %s/" % troom
    if skind == "program":
        if tkind == "program":
            allowed = [sroom] + [u for r, _, us in PROGRAM_ROOMS if r == sroom for u in us]
            return None if troom in allowed else "a program uses its own files, base and platform only"
        return None if troom in PROGRAM_USES_GAME else "a program uses its own files, base and platform only"
    if tkind == "program":
        return "the game does not include a program's files"
    if sroom == troom or trank < srank:
        return None
    if trank > srank:
        return "includes a higher room (%s over %s)" % (troom, sroom)
    if troom in reachable(sroom):
        return None
    return "subsystems %s and %s are side by side; no order between them is declared" % (sroom, troom)


def cmake_problems(root):
    """Links of CMakeLists.txt's libraries against the rooms' order."""
    path = os.path.join(root, "CMakeLists.txt")
    if not os.path.isfile(path):
        return ["CMakeLists.txt: missing, so its libraries' links cannot be checked"]
    with open(path, encoding="utf-8", errors="surrogateescape") as f:
        text = "\n".join(line.split("#", 1)[0] for line in f.read().split("\n"))
    rooms = {name: room_of(path) for name, path in OTHER_LIBRARIES.items()}
    for m in re.finditer(r"\bcts_library\(\s*(\w+)\s+([^)]*)\)", text):
        folders = m.group(2).split()
        if m.group(1).startswith("cts_") and folders and "$" not in folders[0]:
            rooms[m.group(1)] = room_of(folders[0].rstrip("/") + "/x.cpp")
    problems = []
    links = re.finditer(r"\b(?:cts_link|target_link_libraries)\(\s*(\w+)\s+([^)]*)\)", text)
    for m in links:
        user = m.group(1)
        if user not in rooms:
            continue  # a program, a test or the whole game: they link anything
        for used in m.group(2).split():
            if used in ("PUBLIC", "PRIVATE", "INTERFACE") or not used.startswith("cts_"):
                continue
            if used not in rooms:
                problems.append("CMakeLists.txt: %s links %s, a library in no room" % (user, used))
                continue
            if rooms[user] is None or rooms[used] is None:
                problems.append("CMakeLists.txt: %s or %s is built from a folder in no room" % (user, used))
                continue
            why = verdict(rooms[user], rooms[used]) if rooms[user][1] != rooms[used][1] else None
            if why:
                problems.append("CMakeLists.txt: %s links %s: %s" % (user, used, why))
    return problems


def main():
    root = os.path.realpath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    problems = []

    error = check_order()
    if error:
        print("check_layers: " + error, file=sys.stderr)
        return 1

    try:
        top = subprocess.run(["git", "-C", root, "rev-parse", "--show-toplevel"], capture_output=True,
                             text=True, check=True).stdout.strip()
    except (OSError, subprocess.CalledProcessError):
        top = ""
    if not top or os.path.realpath(top) != root:
        print("check_layers: %s is not the top of a git tree: no file list to check" % root, file=sys.stderr)
        return 1
    listed = subprocess.run(["git", "-C", root, "ls-files", "-z", "-co", "--exclude-standard"],
                            capture_output=True, check=True).stdout.decode("utf-8", "surrogateescape")
    files = sorted({f for f in listed.split("\0") if f.endswith(SOURCE_SUFFIXES)
                    and os.path.isfile(os.path.join(root, f))})
    if not files:
        print("check_layers: no source files found under %s" % root, file=sys.stderr)
        return 1

    by_name = {}
    for f in files:
        by_name.setdefault(os.path.basename(f), []).append(f)
    used_exceptions = set()
    queue = list(files)
    seen = set(files)
    while queue:
        path = queue.pop(0)
        source = room_of(path)
        if source is None:
            problems.append("%s: the file is in no room (give its folder a rank in scripts/check_layers.py)" % path)
            continue
        with open(os.path.join(root, path), "rb") as f:
            text = f.read().decode("utf-8", "surrogateescape")
        for number, written, quoted, name in includes_of(text):
            where = "%s:%d: %s" % (path, number, written)
            if name is None:
                problems.append(where + ": an include the check cannot follow")
                continue
            target_path = resolve(root, path, quoted, name)
            if target_path is None:
                problems.append(where + ": names no file of the tree")
                continue
            if target_path == "":
                # Outside the tree, unless only another include folder could
                # find it: a file of the tree by the end of its path.
                tail = "/" + os.path.normpath(name).lstrip("./")
                hidden = [f for f in by_name.get(os.path.basename(tail), []) if ("/" + f).endswith(tail)]
                if hidden:
                    problems.append(where + ": reaches %s only through another include folder; name it "
                                    "from the tree's root" % hidden[0])
                continue
            if target_path.startswith("../"):
                problems.append(where + ": reaches outside the tree")
                continue
            if target_path not in seen and room_of(target_path) is not None:
                seen.add(target_path)
                queue.append(target_path)
            target = room_of(target_path)
            if target is None:
                problems.append(where + ": %s is in no room" % target_path)
                continue
            why = verdict(source, target)
            if why and (path, target_path) in TEMPORARY_EXCEPTIONS:
                used_exceptions.add((path, target_path))
                continue
            if why:
                problems.append("%s: %s -> %s: %s" % (where, path, target_path, why))

    for exception in TEMPORARY_EXCEPTIONS:
        if exception not in used_exceptions:
            print("check_layers: note: the temporary exception %s -> %s is no longer needed; remove it"
                  % exception, file=sys.stderr)

    problems.extend(cmake_problems(root))
    for problem in problems:
        print(problem, file=sys.stderr)
    if problems:
        print("check_layers: %d problem(s) against the rooms' order (see scripts/check_layers.py)"
              % len(problems), file=sys.stderr)
        return 1
    print("check_layers: %d files, every include follows the rooms' order" % len(files))
    return 0


if __name__ == "__main__":
    sys.exit(main())
