# fish completion for kepl

complete -c kepl -f
complete -c kepl -s h -l help -d 'Print the options and exit'
complete -c kepl -l version -d 'Print the version and exit'
complete -c kepl -l headless -d 'Run without a display'
complete -c kepl -l terminal -d 'Draw the show in this terminal'
complete -c kepl -l root -d 'Be a screensaver on the root window'
complete -c kepl -l seed -x -d 'Seed of the random generator (0 to 4294967295)'
complete -c kepl -l frames -x -d 'End the show after N frames'
complete -c kepl -l unlimited -d 'No frame pacing'
complete -c kepl -l record -r -F -d 'Record to FILE.idx, .gif, .rgb, .mp4, .webm, .mkv or -'
complete -c kepl -l video-fps -x -a '60 50 30' -d "A video's frames per second"
complete -c kepl -l screenshot -r -F -d 'Save the last presented frame to FILE.png'
complete -c kepl -l scale -x -d 'Screenshots at N times 320x240, GIFs in NxN blocks (1 to 10)'
complete -c kepl -l stats -d 'Print frames per second and time per frame at the end'
complete -c kepl -l font -r -F -d 'Read the font from PATH'
complete -c kepl -l message -x -d "The scroller's text"
complete -c kepl -l message-file -r -F -d "The scroller's text from FILE"
complete -c kepl -l closing -r -F -d 'The closing lines from FILE'
complete -c kepl -l logo -x -d 'The turning word'
complete -c kepl -l logo-file -r -F -d 'The turning model from FILE'
complete -c kepl -l print-logo -d 'Write the model to standard output and end'
complete -c kepl -l colors -x -a 'truecolor 256' -d "The terminal's colours"
complete -c kepl -l graphics -x -a 'auto kitty sixel blocks' -d 'How the terminal draws the picture'
complete -c kepl -l hold -d 'Keep the last frame on screen until a key'
complete -c kepl -l fps -x -d 'Frames per second in the window (1 to 1000)'
complete -c kepl -l aspect -x -a '4:3 square' -d "The shape of the window's picture"
complete -c kepl -l integer-scale -d 'Scale the picture by whole multiples only'
complete -c kepl -l fullscreen -d 'Start in desktop fullscreen'
complete -c kepl -l vsync -x -a 'on off' -d 'Present in step with the display'
