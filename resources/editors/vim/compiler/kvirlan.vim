" Vim compiler file
" Compiler:   kvirlan-cli check, the checker of Kvirlan phrase bases
" Maintainer: Фома Кукушкин <foma@example.org>
"
" The checker writes one finding a line, "FILE:LINE: error: ... [code]" or "... warning: ...";
" a line of its own about the run ("kvirlan-cli: ...", such as a base it cannot read) is kept
" as a plain message, but for the closing tally of the base's level and findings.

if exists("current_compiler")
  finish
endif
let current_compiler = "kvirlan"

if exists(":CompilerSet") != 2
  command -nargs=* CompilerSet setlocal <args>
endif

CompilerSet makeprg=kvirlan-cli\ check\ %:S
CompilerSet errorformat=%f:%l:\ %trror:\ %m,
      \%f:%l:\ %tarning:\ %m,
      \%-Gkvirlan-cli:\ %.%#:\ level\ %.%#,
      \%+Gkvirlan-cli:\ %.%#,
      \%-G%.%#
