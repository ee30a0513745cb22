/* Resource identifiers shared by setup.rc and the program (plain defines so that windres can read them). */
#ifndef TARNWICK_RESOURCE_H
#define TARNWICK_RESOURCE_H

#define IDI_SETUP 1

#define IDB_MAIN_PICTURE 101
#define IDB_DIALOG_PICTURE 102

/* Button glyphs: 32 x 16, the normal frame on the left and the disabled frame on the right; magenta is
   transparent. */
#define IDB_GLYPH_INSTALL 111
#define IDB_GLYPH_UPDATE 112
#define IDB_GLYPH_EXIT 113
#define IDB_GLYPH_FINISH 114

#endif /* TARNWICK_RESOURCE_H */
