" Kvirlan phrase bases.
autocmd BufRead,BufNewFile *.kvl setfiletype kvirlan
