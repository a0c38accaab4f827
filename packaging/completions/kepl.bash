# bash completion for kepl                                     -*- shell-script -*-

_kepl() {
  local cur prev words cword
  _init_completion -n : || return

  case $prev in
    --colors)
      COMPREPLY=($(compgen -W 'truecolor 256' -- "$cur"))
      return
      ;;
    --graphics)
      COMPREPLY=($(compgen -W 'auto kitty sixel blocks' -- "$cur"))
      return
      ;;
    --vsync)
      COMPREPLY=($(compgen -W 'on off' -- "$cur"))
      return
      ;;
    --aspect)
      COMPREPLY=($(compgen -W '4:3 square' -- "$cur"))
      __ltrim_colon_completions "$cur"
      return
      ;;
    --video-fps)
      COMPREPLY=($(compgen -W '60 50 30' -- "$cur"))
      return
      ;;
    --record)
      _filedir '@(idx|gif|rgb|mp4|webm|mkv)'
      return
      ;;
    --screenshot)
      _filedir png
      return
      ;;
    --font | --message-file | --closing | --logo-file)
      _filedir
      return
      ;;
    --seed | --frames | --scale | --fps | --message | --logo)
      return
      ;;
  esac

  COMPREPLY=($(compgen -W '--headless --seed --frames --unlimited --record --video-fps --screenshot
    --scale --stats --font --terminal --colors --graphics --hold --fps --aspect --integer-scale
    --fullscreen --vsync --root --message --message-file --closing --logo --logo-file --print-logo
    --help --version' -- "$cur"))
} && complete -F _kepl kepl
