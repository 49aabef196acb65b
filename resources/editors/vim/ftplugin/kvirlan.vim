" Vim filetype plugin
" Language:   Kvirlan phrase base (*.kvl)
" Maintainer: Фома Кукушкин <foma@example.org>
"
" :make checks the base with kvirlan-cli and lists its findings in the quickfix list.

if exists("b:did_ftplugin")
  finish
endif
let b:did_ftplugin = 1

compiler kvirlan

let b:undo_ftplugin = "setlocal makeprg< errorformat<"
