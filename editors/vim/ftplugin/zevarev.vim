" Settings for ZEVAREV robot programs: comment formats, and ":make" compiles
" the current file with dodar and lists its diagnostics (see compiler/dodar.vim).
if exists('b:did_ftplugin')
  finish
endif
let b:did_ftplugin = 1

setlocal commentstring=//\ %s
setlocal comments=s1:/*,mb:*,ex:*/,://
compiler dodar

let b:undo_ftplugin = 'setlocal commentstring< comments< makeprg< errorformat<'
