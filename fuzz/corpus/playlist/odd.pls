File1=a.ogg
Title1=A=B
Length1=-5
File2=sub/b.ogg
Title2=B
Length2=0
Length3=7
