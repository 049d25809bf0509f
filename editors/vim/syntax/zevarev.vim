" Vim syntax file for ZEVAREV robot programs (.kog), compiled by dodar.
" Highlights keywords, the builtin operations, declared and called state
" names, booleans and comments. Keywords are also valid names, so the word
" after "state" or "call" is always a name.
if exists('b:current_syntax')
  finish
endif
let s:cpo_save = &cpo
set cpo&vim

" Names: letters (Latin-1 ones included), digits and "_".
syntax iskeyword @,48-57,_,170,178,179,181,185,186,188-190,192-214,216-246,248-255

syntax keyword zevarevTodo contained TODO FIXME XXX
syntax match zevarevLineComment "//.*$" contains=zevarevTodo,@Spell
" Block comments do not nest: the first "*/" closes one.
syntax region zevarevBlockComment start="/\*" end="\*/" contains=zevarevTodo,@Spell

syntax keyword zevarevState state nextgroup=zevarevStateName skipwhite skipempty
syntax match zevarevStateName contained "\%(\k\&\D\)\k*"

syntax keyword zevarevCall call nextgroup=zevarevBuiltin,zevarevCalledState skipwhite skipempty
syntax keyword zevarevBuiltin contained move_left move_right pick_up_left pick_up_right
syntax keyword zevarevBuiltin contained put_down_left put_down_right if_empty_left if_empty_right
syntax keyword zevarevBuiltin contained if_tilt_left if_tilt_right remember recall trace
syntax match zevarevCalledState contained "\%(\k\&\D\)\k*"

syntax keyword zevarevConditional then else
syntax keyword zevarevReturn return
syntax keyword zevarevBoolean true false
syntax match zevarevBrace "[{}]"

highlight default link zevarevTodo Todo
highlight default link zevarevLineComment Comment
highlight default link zevarevBlockComment Comment
highlight default link zevarevState Structure
highlight default link zevarevStateName Function
highlight default link zevarevCall Statement
highlight default link zevarevBuiltin Function
highlight default link zevarevCalledState Identifier
highlight default link zevarevConditional Conditional
highlight default link zevarevReturn Statement
highlight default link zevarevBoolean Boolean
highlight default link zevarevBrace Delimiter

let b:current_syntax = 'zevarev'
let &cpo = s:cpo_save
unlet s:cpo_save
