#!/usr/bin/zsh -f
# Prints, one a line, the words zsh's completion offers at the end of a command line:
#   zsh_complete.zsh FUNCTIONS_DIR 'kepl --co'
# An interactive zsh in a pseudo-terminal loads the completion functions in FUNCTIONS_DIR,
# is sent the line and a Tab, and reports each word added before it exits. The words are added
# for real too, so that zsh goes on as it would: a file pattern that matched is not followed by
# every file.
zmodload zsh/zpty
local dir=$1 line=$2 out=$(mktemp)
zpty shell zsh -f -i
zpty -w shell "fpath=(${(q)dir} \$fpath); autoload -Uz compinit; compinit -u -D"
zpty -w shell "compadd() {
  if [[ \${@[1,(i)(-|--)]} == *-(O|A|D)\\ * ]]; then builtin compadd \"\$@\"; return; fi
  local -a hits; builtin compadd -A hits \"\$@\"; print -rl -- \$hits >> ${(q)out}; builtin compadd \"\$@\"
}"
zpty -w shell 'comppostfuncs=(exit)'
zpty -w -n shell "$line"$'\t'
while zpty -r shell chunk; do :; done
sort -u $out
rm -f $out
