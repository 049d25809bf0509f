" Vim compiler file for dodar: ":make" compiles the current file, and the
" quickfix list takes each diagnostic, whose message lines follow its header:
"
"   robot.kog:3:5: error:
"       unexpected "return"
"       expecting ;
"
" The column counts a tab up to the next multiple of 8 plus one, as Vim's
" screen columns do with 'tabstop' 8, hence %v.
if exists('current_compiler')
  finish
endif
let current_compiler = 'dodar'
if exists(':CompilerSet') != 2
  command -nargs=* CompilerSet setlocal <args>
endif
let s:cpo_save = &cpo
set cpo&vim

CompilerSet makeprg=dodar\ %
" A header starts an entry (its message, when there is one, stands on the
" header line itself), each line indented by four spaces adds to its message,
" and the blank line after the message ends it.
CompilerSet errorformat=%E%f:%l:%v:\ error:\ \ \ \ %m,%E%f:%l:%v:\ error:%\\s%#,%Z,%C\ \ \ \ %m

let &cpo = s:cpo_save
unlet s:cpo_save
