#!/usr/bin/zsh -f
# Prints, one a line, the words zsh's completion offers at the end of a command line:
#   zsh_complete.zsh FUNCTIONS_DIR 'kepl --co'
# An interactive zsh in a pseudo-terminal loads the completion functions in FUNCTIONS_DIR,
# is sent the line and a Tab, and reports each word added before it exits.
zmodload zsh/zpty
local dir=$1 line=$2 out=$(mktemp)
zpty shell zsh -f -i
zpty -w shell "fpath=(${(q)dir} \$fpath); autoload -Uz compinit; compinit -u -D"
zpty -w shell "compadd() {
  if [[ \${@[1,(i)(-|--)]} == *-(O|A|D)\\ * ]]; then builtin compadd \"\$@\"; return; fi
  local -a hits; builtin compadd -A hits \"\$@\"; print -rl -- \$hits >> ${(q)out}
}"
zpty -w shell 'comppostfuncs=(exit)'
zpty -w -n shell "$line"$'\t'
while zpty -r shell chunk; do :; done
sort -u $out
rm -f $out
