// The page's files for the show's POSIX reads: the page fetches them over HTTP and hands them
// to Module.files (name -> Uint8Array) before the show starts. Read-only, whole files, which
// is all the font read asks for; this takes the place of emscripten's much larger file system.
mergeInto(LibraryManager.library, {
  $FileStore: {
    open: {},  // descriptor -> {bytes, at}
    next: 3,
  },

  __syscall_open__deps: ['$FileStore'],
  __syscall_open: function (path, flags, varargs) {
    const bytes = (Module.files || {})[UTF8ToString(path).replace(/^\/+/, '')];
    if (!bytes) return -{{{ cDefine('ENOENT') }}};
    const fd = FileStore.next++;
    FileStore.open[fd] = {bytes: bytes, at: 0};
    return fd;
  },

  fd_read__deps: ['$FileStore'],
  fd_read: function (fd, iov, iovcnt, pnum) {
    const file = FileStore.open[fd];
    if (!file) return {{{ cDefine('EBADF') }}};
    let total = 0;
    for (let i = 0; i < iovcnt; i++) {
      const ptr = HEAP32[(iov + i * 8) >> 2];
      const len = HEAP32[(iov + i * 8 + 4) >> 2];
      const part = file.bytes.subarray(file.at, file.at + len);
      HEAPU8.set(part, ptr);
      file.at += part.length;
      total += part.length;
      if (part.length < len) break;
    }
    HEAP32[pnum >> 2] = total;
    return 0;
  },

  fd_close__deps: ['$FileStore'],
  fd_close: function (fd) {
    if (!FileStore.open[fd]) return {{{ cDefine('EBADF') }}};
    delete FileStore.open[fd];
    return 0;
  },
});
