" Vim syntax file
" Language:   Kvirlan phrase base (*.kvl), both levels of docs/base-format.md
" Maintainer: Фома Кукушкин <foma@example.org>
"
" Every line is one of three: a section header, a key line (it holds "="), or a comment
" (anything else). The three start where the line's text starts; of matches that start at the
" same place the one defined last wins, so headers come after keys and keys after comments.

if exists("b:current_syntax")
  finish
endif

" Section and key names match without regard to case.
syn case ignore

syn match kvirlanComment "^\s*\zs\S.*$"

syn match kvirlanKey "^\s*\zs[^=]*\ze=" nextgroup=kvirlanAssign
syn match kvirlanAssign "=" contained nextgroup=kvirlanValue,kvirlanNumber,kvirlanString
syn match kvirlanValue ".*$" contained
syn match kvirlanNumber "\s*\d\+\s*$" contained
syn match kvirlanString "\s*\".*\"\s*$" contained

" Level 2: a kind's template, and a list's alternatives with their marks, form switches and
" weights.
syn match kvirlanKey "^\s*\zsphrase\ze=" nextgroup=kvirlanPhraseAssign
syn match kvirlanPhraseAssign "=" contained nextgroup=kvirlanPhraseText,kvirlanPhraseString
syn match kvirlanPhraseText ".*$" contained contains=kvirlanReference,kvirlanEscape
syn match kvirlanPhraseString "\s*\".*\"\s*$" contained contains=kvirlanReference,kvirlanEscape

syn match kvirlanAlternative "^\s*\zs\*[^=]*\ze="
      \ contains=kvirlanStar,kvirlanMark,kvirlanForm,kvirlanWeight,kvirlanBadToken
      \ nextgroup=kvirlanAlternativeAssign
syn match kvirlanBadToken "[^[:space:]=]\+" contained
syn match kvirlanStar "\%(^\s*\)\@<=\*" contained
syn match kvirlanMark "[+?!][A-Za-z0-9_.-]\+\%([[:space:]=]\)\@=" contained
syn match kvirlanForm ">[A-Za-z0-9_.-]\+\%([[:space:]=]\)\@=" contained
syn match kvirlanWeight "\<\d\+\%(\.\d\+\)\=\%([[:space:]=]\)\@=" contained
syn match kvirlanAlternativeAssign "=" contained
      \ nextgroup=kvirlanAlternativeText,kvirlanAlternativeString
syn match kvirlanAlternativeText ".*$" contained
      \ contains=kvirlanReference,kvirlanEscape,kvirlanSeparator
syn match kvirlanAlternativeString "\s*\".*\"\s*$" contained
      \ contains=kvirlanReference,kvirlanEscape,kvirlanSeparator

syn match kvirlanReference "{[A-Za-z0-9_.-]\+\%(:[A-Za-z0-9_.-]\+\)\=}" contained
syn match kvirlanEscape "{{\|}}" contained
syn match kvirlanSeparator "|" contained

syn match kvirlanSection "^\s*\zs\[.*\]\ze\s*$"
syn match kvirlanList "^\s*\zs\[\s*@.*\]\ze\s*$"

hi def link kvirlanComment Comment
hi def link kvirlanSection Statement
hi def link kvirlanList Function
hi def link kvirlanKey Type
hi def link kvirlanAssign Operator
hi def link kvirlanPhraseAssign Operator
hi def link kvirlanAlternativeAssign Operator
hi def link kvirlanNumber Number
hi def link kvirlanString String
hi def link kvirlanPhraseString String
hi def link kvirlanAlternativeString String
hi def link kvirlanStar Statement
hi def link kvirlanMark Identifier
hi def link kvirlanForm PreProc
hi def link kvirlanWeight Number
hi def link kvirlanBadToken Error
hi def link kvirlanReference Function
hi def link kvirlanEscape SpecialChar
hi def link kvirlanSeparator Delimiter

let b:current_syntax = "kvirlan"
