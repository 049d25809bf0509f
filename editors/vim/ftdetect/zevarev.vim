" ZEVAREV robot programs are the files ending in .kog.
autocmd BufRead,BufNewFile *.kog setfiletype zevarev
