Title1=A
Length1=5

File1=a.ogg
