; langs

ENGLISH
 german.lng
