[playlist]
File1=intro.ogg
Title1=Intro
Length1=95
File2=main.ogg
Title2=Main part
Length2=240
NumberOfEntries=2
