; yell
;
;       frere jacques   
;
T120 C D E
