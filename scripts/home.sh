# shellcheck shell=bash
# Sourced by the scripts that run the program on a home of their own: scripts/monkey, scripts/kill-test and
# scripts/screenshots, so that none of the caller's settings, state or libraries reaches it. `use_home FOLDER`
# makes FOLDER (made if need be) the home, with the program's configuration, state, cache and data in it;
# `add_zotero_library [SQL...]` then writes a Zotero library there from tests/zotero/schema.sql and the SQL
# files given, or else tests/zotero/library.sql, which adds one work.

home_tests=$(cd "$(dirname "${BASH_SOURCE[0]}")/../tests/zotero" && pwd)

use_home() {
    mkdir -p "$1"
    export HOME=$1 XDG_CONFIG_HOME=$1/config XDG_STATE_HOME=$1/state XDG_CACHE_HOME=$1/cache
    export XDG_DATA_HOME=$1/data
}

add_zotero_library() {
    (($#)) || set -- "$home_tests/library.sql"
    mkdir -p "$HOME/Zotero"
    cat "$home_tests/schema.sql" "$@" | sqlite3 "$HOME/Zotero/zotero.sqlite"
}
