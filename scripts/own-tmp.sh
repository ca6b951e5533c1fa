# Sourced: gives what runs after it a temporary folder of its own, made now and removed on exit, so that what
# other programs leave in the system's one (a project's state folder there makes every file below it open as part
# of that one project) cannot change what the tests and benchmarks see.
TMPDIR=$(mktemp -d "${TMPDIR:-/tmp}/quorbin-run.XXXXXX")
export TMPDIR
trap 'rm -rf "$TMPDIR"' EXIT
