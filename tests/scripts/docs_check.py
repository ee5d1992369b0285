#!/usr/bin/env python3
"""Checks that README.md and docs/ name only what the tree holds.

  docs_check.py TOP

- Every path into the tree that they name exists (a name without its
  extension stands for the file it names: SupportRequest for
  SupportRequest.cpp), and every `scripts/...` command they run is
  executable.
- Every project variable they or the manual pages name (ORVEL_*, MORVSVC_*,
  SITE_TAVO_*, LOGIND_STANDIN_*) is read somewhere in the sources or
  scripts, and every `-DORVEL_...` option is one that CMake reads.
- Every page of docs/ is linked from README.md, and every relative link
  resolves, to its heading too.

Prints one line per fault and exits with 1 when there is any.
"""
import glob
import os
import re
import stat
import sys

# The folders of the tree that the text may name; build folders are made by
# the commands and are no part of it.
TOP_FOLDERS = ("service", "engine", "control_program_linux", "tests", "scripts",
               "packaging", "benchmarks", "docs", ".ci")
TOP_FILES = ("README.md", "LICENSE", "CMakeLists.txt")
PATH_RE = re.compile(
    r"(?<![\w./~$-])((?:%s)/[\w.*+{},/-]*|(?:%s)(?![\w.-]))"
    % ("|".join(re.escape(f) for f in TOP_FOLDERS), "|".join(re.escape(f) for f in TOP_FILES)))
VARIABLE_RE = re.compile(r"(?<![\w-])((?:ORVEL|MORVSVC|SITE_TAVO|LOGIND_STANDIN)_[A-Z0-9_]*[A-Z0-9])\b")
OPTION_RE = re.compile(r"-D((?:ORVEL)_[A-Z0-9_]+)")
LINK_RE = re.compile(r"!?\[(?:[^\]\\]|\\.)*\]\(([^)\s]+)(?:\s+\"[^\"]*\")?\)")
# What a build makes below the tree's own folders: build-bench/benchmarks/engine/engine_benchmark
BUILT_RE = re.compile(r"(?<![\w./~$-])build[\w-]*/((?:%s)/[\w.*+,/-]*)" % "|".join(TOP_FOLDERS))
CODE_SPAN_RE = re.compile(r"`([^`\n]+)`")
FENCE_RE = re.compile(r"^```(\w*)\n(.*?)^```", re.M | re.S)

SOURCE_SUFFIXES = (".cpp", ".hpp", ".h", ".c", ".cc")
SCRIPT_SUFFIXES = (".sh", ".py", ".in")
CMAKE_NAMES = ("CMakeLists.txt",)
# The tree's own programs and libraries: a name quoted there is read through
# a helper of theirs (`env("MORVSVC_CONFIG_DIR")`). Elsewhere only a read
# counts: a test that sets a variable no program reads proves nothing.
PRODUCT_FOLDERS = ("service", "engine", "control_program_linux")


def fault(faults, where, text):
    faults.append("%s: %s" % (where, text))


def tree_files(top):
    for folder, dirs, files in os.walk(top):
        rel = os.path.relpath(folder, top)
        if rel == ".":
            dirs[:] = [d for d in dirs if d != ".git" and not d.startswith("build")]
        for name in files:
            yield os.path.join(folder, name)


def reads_of(top, skip):
    """The project variables the tree reads, and the CMake variables it knows."""
    env_read, cmake_known = set(), set()
    for path in tree_files(top):
        rel = os.path.relpath(path, top)
        if rel in skip or rel.endswith(".md"):
            continue
        name = os.path.basename(path)
        try:
            with open(path, encoding="utf-8") as f:
                text = f.read()
        except (UnicodeDecodeError, OSError):
            continue
        if name in CMAKE_NAMES or name.endswith(".cmake"):
            cmake_known.update(re.findall(r"\boption\(\s*(\w+)", text))
            cmake_known.update(re.findall(r"\bset\(\s*(\w+)", text))
            cmake_known.update(re.findall(r"\$\{(\w+)\}", text))
            cmake_known.update(re.findall(r"\bif\(\s*(?:NOT\s+)?(\w+)", text))
            env_read.update(re.findall(r"\$ENV\{(\w+)\}", text))
        if name.endswith(SOURCE_SUFFIXES):
            env_read.update(re.findall(
                r"(?:getenv|qgetenv|qEnvironmentVariable\w*)\(\s*\"(\w+)\"", text))
            if rel.split(os.sep)[0] in PRODUCT_FOLDERS:
                env_read.update(re.findall(r"\"(\w+)\"", text))
        if name.endswith(SCRIPT_SUFFIXES):
            env_read.update(re.findall(r"\$\{?(\w+)", text))
            env_read.update(re.findall(
                r"(?:os\.environ\.get|os\.getenv|environ\.get)\(\s*[\"'](\w+)[\"']", text))
            env_read.update(re.findall(r"os\.environ\[\s*[\"'](\w+)[\"']\s*\]", text))
    return env_read, cmake_known


def slug(heading):
    text = re.sub(r"[^\w\- ]", "", heading.strip().lower())
    return text.replace(" ", "-")


def anchors(path):
    with open(path, encoding="utf-8") as f:
        text = FENCE_RE.sub("", f.read())
    return {slug(m) for m in re.findall(r"^#+\s+(.*?)\s*#*\s*$", text, re.M)}


def path_exists(top, name):
    name = name.rstrip("/")
    if any(c in name for c in "*{"):
        pattern = re.sub(r"\{[^}]*\}", "*", name)
        return bool(glob.glob(os.path.join(top, pattern)))
    full = os.path.join(top, name)
    return os.path.exists(full) or bool(glob.glob(glob.escape(full) + ".*"))


def check_paths(top, rel, text, faults):
    for m in PATH_RE.finditer(text):
        name = m.group(1).rstrip(".,:;")
        if not path_exists(top, name):
            fault(faults, rel, "names %s, which the tree does not hold" % name)
    for m in BUILT_RE.finditer(text):
        name = m.group(1).rstrip(".,:;")
        if not built_by_tree(top, name):
            fault(faults, rel, "names %s, which no build of the tree makes" % m.group(0).rstrip(".,:;"))


def built_by_tree(top, name):
    """Whether the tree makes NAME (a path inside a build folder): the
    deepest source folder it lies in names what follows, in a file's name
    or text (its CMakeLists.txt, a script it configures)."""
    parts = name.rstrip("/").split("/")
    depth = len(parts)
    while depth > 0 and not os.path.isdir(os.path.join(top, *parts[:depth])):
        depth -= 1
    if depth == len(parts):
        return True
    folder = os.path.join(top, *parts[:depth])
    made = re.sub(r"\..*", "", parts[depth])
    for path in tree_files(folder):
        if os.path.basename(path).startswith(made):
            return True
        try:
            with open(path, encoding="utf-8") as f:
                if re.search(r"(?<![\w-])%s(?![\w-])" % re.escape(made), f.read()):
                    return True
        except (UnicodeDecodeError, OSError):
            continue
    return False


def commands_in(text):
    """The first words of the commands the text runs: in shell blocks and in
    code spans."""
    found = []
    for m in FENCE_RE.finditer(text):
        if m.group(1) in ("sh", "bash", "shell", "console"):
            for line in m.group(2).splitlines():
                words = line.split()
                if words:
                    found.append(words[1] if words[0] == "sudo" and len(words) > 1 else words[0])
    for m in CODE_SPAN_RE.finditer(FENCE_RE.sub("", text)):
        words = m.group(1).split()
        words = [w for w in words if w not in ("sudo", "env") and not w.startswith("-")
                 and not re.match(r"\w+=", w)]
        if words:
            found.append(words[0])
    return [w for w in found if w.startswith("scripts/")]


def check_commands(top, rel, text, faults):
    for command in commands_in(text):
        full = os.path.join(top, command)
        if os.path.isfile(full) and not os.stat(full).st_mode & stat.S_IXUSR:
            fault(faults, rel, "runs %s, which is not executable" % command)


def check_variables(rel, text, env_read, cmake_known, faults):
    for name in sorted(set(VARIABLE_RE.findall(text))):
        if name not in env_read:
            fault(faults, rel, "names %s, which nothing in the tree reads" % name)
    for name in sorted(set(OPTION_RE.findall(text))):
        if name not in cmake_known:
            fault(faults, rel, "names the option -D%s, which CMake does not read" % name)


def check_links(top, rel, text, faults, linked):
    here = os.path.dirname(os.path.join(top, rel))
    for target in LINK_RE.findall(FENCE_RE.sub("", text)):
        if re.match(r"[a-z]+:", target):
            continue
        file_part, _, anchor = target.partition("#")
        full = os.path.normpath(os.path.join(here, file_part)) if file_part else os.path.join(top, rel)
        if not os.path.exists(full):
            fault(faults, rel, "links to %s, which does not exist" % target)
            continue
        linked.add(os.path.relpath(full, top))
        if anchor and full.endswith(".md") and anchor not in anchors(full):
            fault(faults, rel, "links to %s, a heading %s does not have" % (target, file_part or rel))


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: docs_check.py TOP")
    top = os.path.abspath(sys.argv[1])
    me = os.path.relpath(os.path.abspath(__file__), top)
    env_read, cmake_known = reads_of(top, {me, os.path.join("tests", "scripts", "docs_check_test.py")})
    pages = ["README.md"] + sorted(os.path.relpath(p, top)
                                  for p in glob.glob(os.path.join(top, "docs", "**", "*.md"), recursive=True))
    faults = []
    from_readme = set()
    for rel in pages:
        with open(os.path.join(top, rel), encoding="utf-8") as f:
            text = f.read()
        check_paths(top, rel, text, faults)
        check_commands(top, rel, text, faults)
        check_variables(rel, text, env_read, cmake_known, faults)
        linked = set()
        check_links(top, rel, text, faults, linked)
        if rel == "README.md":
            from_readme = linked
    for rel in pages[1:]:
        if rel not in from_readme:
            fault(faults, "README.md", "does not link to %s" % rel)
    for man in sorted(glob.glob(os.path.join(top, "packaging", "man", "*.[1-8]"))):
        with open(man, encoding="utf-8") as f:
            check_variables(os.path.relpath(man, top), f.read(), env_read, cmake_known, faults)
    for line in faults:
        print(line)
    if faults:
        sys.exit(1)
    print("README.md, %d pages of docs/ and the manual pages name only what the tree holds"
          % (len(pages) - 1))


if __name__ == "__main__":
    main()
