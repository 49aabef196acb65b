#!/bin/sh
# check-clean.sh CLI BASE: passes when "CLI check BASE" finds nothing: exit status 0 and no
# output but the one closing line that names the base's level and counts no finding.
out=$("$1" check "$2" 2>&1)
status=$?
if [ "$status" -eq 0 ] && [ "$(printf '%s\n' "$out" | wc -l)" -eq 1 ]; then
  case $out in
    *": level "[12]", 0 errors, 0 warnings") exit 0 ;;
  esac
fi
printf '%s\n' "$out"
echo "check exited with $status" >&2
exit 1
