; Yell sound configuration file for Vantorix version 1.03 and higher
;
;       Greensleeves
;
T100 O2 L4 MN A >C2 D
