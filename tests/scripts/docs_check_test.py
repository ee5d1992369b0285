#!/usr/bin/env python3
"""The docs checker passes a small tree whose text is true, and fails each
fault put into it, naming the fault.

  docs_check_test.py DOCS_CHECK_PY
"""
import os
import stat
import subprocess
import sys
import tempfile

README = """# A tree

```sh
scripts/run.sh    # does it
```

Set ORVEL_DATA for the engine and SITE_TAVO_PAGE for the program; build with
`-DORVEL_OPTION=ON`. The engine lies in engine/, its reader in
engine/Reader, the program in `build-x/engine/reader_program`.
See [the page](docs/page.md) and [its part](docs/page.md#a-part-of-it).
"""
PAGE = """# The page

## A part of it

Back to [the commands](../README.md#a-tree); `scripts/run.sh --fast`.
"""
FILES = {
    "README.md": README,
    "docs/page.md": PAGE,
    "scripts/run.sh": "#!/bin/sh\necho \"${ORVEL_BUILD:-build}\"\n",
    "engine/Reader.cpp": "const char* d = std::getenv(\"ORVEL_DATA\");\n",
    "engine/CMakeLists.txt": "add_executable(reader_program Reader.cpp)\n",
    "control_program_linux/Site.cpp": "QString page = env(\"SITE_TAVO_PAGE\");\n",
    "tests/SetsOnly.cpp": "setenv(\"ORVEL_SET_BY_A_TEST\", \"1\", 1);\n",
    "tests/sets_only.sh": "export ORVEL_SET_BY_A_SCRIPT=1\n",
    "CMakeLists.txt": "option(ORVEL_OPTION \"an option\" OFF)\n",
}


def replace(path, old, new):
    def change(top):
        full = os.path.join(top, path)
        with open(full, encoding="utf-8") as f:
            text = f.read()
        assert old in text, (path, old)
        with open(full, "w", encoding="utf-8") as f:
            f.write(text.replace(old, new))
    return change


def add(path, text):
    def change(top):
        os.makedirs(os.path.dirname(os.path.join(top, path)), exist_ok=True)
        with open(os.path.join(top, path), "w", encoding="utf-8") as f:
            f.write(text)
    return change


def remove(path):
    return lambda top: os.remove(os.path.join(top, path))


def not_executable(path):
    return lambda top: os.chmod(os.path.join(top, path), 0o644)


# (what is wrong, the change, what the checker must say)
CASES = [
    ("nothing", None, None),
    ("a renamed script", replace("README.md", "scripts/run.sh ", "scripts/go.sh "),
     "names scripts/go.sh, which the tree does not hold"),
    ("a removed source file", remove("engine/Reader.cpp"),
     "names engine/Reader, which the tree does not hold"),
    ("a command that lost its mode", not_executable("scripts/run.sh"),
     "runs scripts/run.sh, which is not executable"),
    ("a renamed program", replace("engine/CMakeLists.txt", "reader_program", "reader"),
     "names build-x/engine/reader_program, which no build of the tree makes"),
    ("an invented variable", replace("docs/page.md", "Back", "ORVEL_INVENTED sends you back"),
     "docs/page.md: names ORVEL_INVENTED, which nothing in the tree reads"),
    ("a variable only a test sets", replace("README.md", "ORVEL_DATA", "ORVEL_SET_BY_A_TEST"),
     "names ORVEL_SET_BY_A_TEST, which nothing in the tree reads"),
    ("a variable only a script sets", replace("README.md", "ORVEL_DATA", "ORVEL_SET_BY_A_SCRIPT"),
     "names ORVEL_SET_BY_A_SCRIPT, which nothing in the tree reads"),
    ("a variable in a manual page", add("packaging/man/prog.1", ".TP\n.B ORVEL_IN_THE_MAN\n"),
     "packaging/man/prog.1: names ORVEL_IN_THE_MAN, which nothing in the tree reads"),
    ("an invented option", replace("README.md", "-DORVEL_OPTION", "-DORVEL_NO_OPTION"),
     "names the option -DORVEL_NO_OPTION, which CMake does not read"),
    ("a page the README does not link", add("docs/other.md", "# Other\n"),
     "README.md: does not link to docs/other.md"),
    ("a link to a missing page", replace("README.md", "(docs/page.md)", "(docs/gone.md)"),
     "links to docs/gone.md, which does not exist"),
    ("a link to a missing heading", replace("docs/page.md", "## A part of it", "## Another part"),
     "links to docs/page.md#a-part-of-it, a heading docs/page.md does not have"),
    ("a relative link from docs/ that misses", replace("docs/page.md", "../README.md", "README.md"),
     "docs/page.md: links to README.md#a-tree, which does not exist"),
]


def make_tree(top):
    for path, text in FILES.items():
        add(path, text)(top)
    os.chmod(os.path.join(top, "scripts/run.sh"), 0o755)


def main():
    checker = sys.argv[1]
    failures = []
    for what, change, expected in CASES:
        with tempfile.TemporaryDirectory() as top:
            make_tree(top)
            if change:
                change(top)
            run = subprocess.run([sys.executable, checker, top], capture_output=True, text=True)
            said = run.stdout + run.stderr
            if expected is None:
                if run.returncode != 0:
                    failures.append("%s: the checker failed a true tree:\n%s" % (what, said))
            elif run.returncode != 1 or expected not in said:
                failures.append("%s: expected status 1 and \"%s\", got %d:\n%s"
                                % (what, expected, run.returncode, said))
    for line in failures:
        print("FAIL: " + line, file=sys.stderr)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
