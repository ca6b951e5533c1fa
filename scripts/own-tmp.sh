# Sourced from the repository's root: gives what runs after it a temporary folder of its own inside the build
# folder, made now and removed on exit. A project's state folder that another program left in the system's
# temporary folder makes every file below it open as part of that one project; the repository's .git stops the
# program's search for a project before it reaches anything above the build folder.
mkdir -p build
TMPDIR=$(mktemp -d "$PWD/build/run.XXXXXX")
export TMPDIR
trap 'rm -rf "$TMPDIR"' EXIT
