#!/usr/bin/env bash
# Writes the bash completion of rda from rda's own help texts, so that it
# follows rda's command table without being edited by hand:
#
#   packaging/rda_completion.sh RDA OUTPUT
#
# RDA is the built rda. The subcommands are the lines "  rda NAME ..." of
# `rda --help` (its options the lines "  rda --OPTION"). The options of a
# subcommand come from `rda NAME --help`: the bracketed ones of its usage
# ("[--flag]", "[--option VALUE]", "[--option a|b|c]", the usage running on
# to the first empty line) and the lines of its option list ("  --flag  ...",
# "  --option VALUE  ...", one line for each word an option takes: "  --format
# csv  ..."). An option completes as one of its words, or as a file name
# when it takes a VALUE in capitals; every other argument as a file name.
set -euo pipefail

rda=${1:?usage: rda_completion.sh RDA OUTPUT}
out=${2:?usage: rda_completion.sh RDA OUTPUT}

help=$("$rda" --help)
version=$("$rda" --version)
mapfile -t subcommands < <(printf '%s\n' "$help" |
  sed -n 's/^  rda \([a-z][a-z0-9-]*\)\( .*\)\{0,1\}$/\1/p' | awk '!seen[$0]++')
mapfile -t top_options < <(printf '%s\n' "$help" |
  sed -n 's/^  rda \(--[a-z][a-z0-9-]*\).*/\1/p' | awk '!seen[$0]++')
if [ ${#subcommands[@]} -eq 0 ]; then
  echo "rda_completion.sh: no line \"  rda SUBCOMMAND ...\" in the output of rda --help" >&2
  exit 1
fi

# The programs a subcommand takes as its first argument: the words
# PV120, PV150 after "rda NAME " in its usage lines ("rda doctor
# PV120|PV150 ARGUMENTY...", "rda trace PV120 ..."), on standard input.
read_programs() {
  sed -n "s/.*rda $1 \([A-Z0-9|]*\) .*/\1/p" | tr '|' '\n' |
    awk '/^PV[0-9]+$/ && !seen[$0]++' | tr '\n' ' ' | sed 's/ $//'
}

# "NAME KIND VALUES" for each option of a subcommand's help (on standard
# input): KIND flag, file or words.
read_options() {
  awk -v cmd="$1" '
    function add(name, value) {
      if (!(name in kind)) { order[++n] = name; kind[name] = "flag" }
      if (value == "") return
      if (value ~ /^[a-z0-9]+(\|[a-z0-9]+)*$/) {
        kind[name] = "words"
        k = split(value, w, "|")
        for (i = 1; i <= k; i++) if (!((name, w[i]) in seen)) { seen[name, w[i]] = 1; words[name] = words[name] " " w[i] }
      } else if (kind[name] != "words") {
        kind[name] = "file"
      }
    }
    !done && index($0, "rda " cmd " ") { usage = 1 }
    usage && $0 ~ /^[ \t]*$/ { usage = 0; done = 1 }
    usage {
      line = $0
      while (match(line, /\[--[a-z0-9-]+( [^]]+)?\]/)) {
        g = substr(line, RSTART + 1, RLENGTH - 2)
        line = substr(line, RSTART + RLENGTH)
        sp = index(g, " ")
        if (sp) add(substr(g, 1, sp - 1), substr(g, sp + 1)); else add(g, "")
      }
      next
    }
    /^  --[a-z0-9-]+ [^ ]+(  |$)/ { add($1, $2); next }
    /^  --[a-z0-9-]+(  |$)/ { add($1, "") }
    END { for (j = 1; j <= n; j++) print order[j], kind[order[j]], words[order[j]] }
  '
}

options_case=""
values_case=""
programs_case=""
for sub in "${subcommands[@]}"; do
  parsed=$("$rda" "$sub" --help | read_options "$sub")
  programs=$("$rda" "$sub" --help | read_programs "$sub")
  [ -z "$programs" ] || programs_case+="    $sub) echo \"$programs\" ;;"$'\n'
  opts=""
  while read -r name kind values; do
    [ -n "$name" ] || continue
    opts+=" $name"
    case $kind in
      words) values_case+="    \"$sub $name\") echo \"$values\" ;;"$'\n' ;;
      file) values_case+="    \"$sub $name\") echo @file ;;"$'\n' ;;
    esac
  done <<<"$parsed"
  if [ -z "$opts" ]; then
    echo "rda_completion.sh: warning: rda $sub --help names no option; only --help is completed" >&2
  fi
  options_case+="    $sub) echo \"${opts# } --help\" ;;"$'\n'
done

tmp=$out.tmp
cat >"$tmp" <<EOF
# Bash completion of rda, the companion tool of PV120 and PV150 ($version).
# Made from rda's help texts by packaging/rda_completion.sh; do not edit.

_rda_subcommand_options() {
  case \$1 in
$options_case  esac
}

# The programs a subcommand takes as its first argument.
_rda_programs() {
  case \$1 in
$programs_case  esac
}

# The values of an option: words, or @file for a file name.
_rda_option_values() {
  case "\$1 \$2" in
$values_case  esac
}

_rda_files() {
  local IFS=\$'\\n'
  compopt -o filenames 2>/dev/null
  COMPREPLY=(\$(compgen -f -- "\$1"))
}

_rda() {
  local cur=\${COMP_WORDS[COMP_CWORD]} prev=""
  [ "\$COMP_CWORD" -gt 0 ] && prev=\${COMP_WORDS[COMP_CWORD - 1]}
  COMPREPLY=()
  if [ "\$COMP_CWORD" -eq 1 ]; then
    COMPREPLY=(\$(compgen -W "${subcommands[*]} ${top_options[*]} --help" -- "\$cur"))
    return
  fi
  local sub=\${COMP_WORDS[1]} option=\$prev
  # "--option=value": bash splits it at the "=".
  if [ "\$prev" = "=" ] && [ "\$COMP_CWORD" -gt 2 ]; then
    option=\${COMP_WORDS[COMP_CWORD - 2]}
  elif [ "\$cur" = "=" ]; then
    option=\$prev
    cur=""
  fi
  local values
  values=\$(_rda_option_values "\$sub" "\$option")
  # The program after doctor and trace, in either letter case (anything
  # else there completes as a file name, as before).
  if [ "\$COMP_CWORD" -eq 2 ] && [[ \$cur != -* ]] && [ -z "\$values" ]; then
    local programs
    programs=\$(_rda_programs "\$sub")
    COMPREPLY=(\$(compgen -W "\$programs" -- "\${cur^^}"))
    [ \${#COMPREPLY[@]} -eq 0 ] || return
  fi
  if [ "\$values" = "@file" ]; then
    _rda_files "\$cur"
  elif [ -n "\$values" ]; then
    COMPREPLY=(\$(compgen -W "\$values" -- "\$cur"))
  elif [[ \$cur == -* ]]; then
    COMPREPLY=(\$(compgen -W "\$(_rda_subcommand_options "\$sub")" -- "\$cur"))
  else
    _rda_files "\$cur"
  fi
}

complete -F _rda rda
EOF
mv "$tmp" "$out"
