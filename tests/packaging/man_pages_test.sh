#!/usr/bin/env bash
# The manual pages as man reads them: no warning from man and groff (as lintian checks), a NAME
# line man's index takes, and kvor-mz-cli's page with every command of its --help.
# Usage: man_pages_test.sh BUILD_DIR
set -euo pipefail
build=$1
status=0
fail() { echo "FAIL: $*" >&2; status=1; }

for program in kvor-mz kvor-mz-cli kvor-mz-sim; do
  page="$build/man/$program.1.gz"
  [ -f "$page" ] || { fail "$page: missing"; continue; }
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null || true)
  [ -z "$warnings" ] || fail "$program: man warns: $warnings"
  text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" 2>/dev/null)
  grep -qE "^ +$program - [[:alnum:]]" <<<"$text" || fail "$program: no NAME line"
  grep -q "^SYNOPSIS" <<<"$text" || fail "$program: no SYNOPSIS"
done

text=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$build/man/kvor-mz-cli.1.gz" 2>/dev/null)
for command in $("$build/kvor-mz-cli" --help | sed -n '/^Commands:/,/^$/p' | awk 'NF && $1 != "Commands:" {print $1}'); do
  grep -qE "^ {7}$command( |$)" <<<"$text" || fail "kvor-mz-cli: command $command not in the page"
done
for part in "EXIT STATUS" '"model_code"' "7 an X-FLASH table write" ENVIRONMENT KVOR_MZ_PORT \
  KVOR_MZ_MQTT_PASSWORD '"measured_value_mm"' '"differences"'; do
  grep -qF "$part" <<<"$text" || fail "kvor-mz-cli: '$part' not in the page"
done
[ $status -eq 0 ] && echo "manual pages: clean"
exit $status
