/*
 * Holds the built-in tunes as one table, each entry a title and its lines in the music language,
 * and hands it out by const reference. The text stays uninterpreted here: callers pass the lines
 * in order to PlayMusicLine with one MusicState, so the octave in force at the end of a line
 * carries into the next. An entry's position is its tune number less one, so moving an entry
 * changes which tune a number means and which one NextTune leads to.
 */
#include "tunes/collection.h"

namespace vntx::tunes {

// Set from public-domain melodies, and one written for this program. Short
// enough for a page (a caller waits through it), octaves 2 to 4 where the
// speaker sounds best.
const std::array<Tune, kTuneCount>& Collection() {
  // Built on the first call and kept until the program ends, so references to it stay good; the
  // views point into string literals. A < or > shifts every later note, not just the next: the
  // Mozart entry climbs to octave 4 at >D2, and its second line starts on C of octave 4 for that
  // reason.
  static const std::array<Tune, kTuneCount> tunes = {{
      {"Ode to Joy (Beethoven)",
       {"T120 O3 L4 MN E E F G G F E D C C D E E. D8 D2",
        "E E F G G F E D C C D E D. C8 C2"}},
      {"Twinkle, Twinkle, Little Star",
       {"T132 O3 L4 MN C C G G A A G2 F F E E D D C2"}},
      {"Frere Jacques",
       {"T120 O3 L4 MN C D E C C D E C E F G2 E F G2",
        "G8 A8 G8 F8 E C G8 A8 G8 F8 E C C O2 G O3 C2 C O2 G O3 C2"}},
      {"Westminster Quarters",
       {"T90 O3 L4 ML E C D O2 G2 P4 G O3 D E C2"}},
      {"Greensleeves",
       {"T100 O2 L4 MN A >C2 D E. F8 E D2 <B G. A8 B >C2 <A A. G#8 A B2 G# E2",
        "A >C2 D E. F8 E D2 <B G. A8 B >C. <B8 A G#. F#8 G# A2."}},
      {"Jingle Bells (Pierpont)",
       {"T150 O3 L4 MN E E E2 E E E2 E G C. D8 E1",
        "F F F. F8 F E E E8 E8 E D D E D2 G2"}},
      {"Yankee Doodle",
       {"T140 O3 L8 MN C C D E C E D O2 G O3 C C D E C4 O2 B4",
        "O3 C C D E F E D C O2 B G A B O3 C4 C4"}},
      {"Oh! Susanna (Foster)",
       {"T120 O3 L4 MN C8 D8 E G G. A8 G E C. D8 E E D C D2.",
        "C8 D8 E G G. A8 G E C. D8 E E D D C2."}},
      {"Minuet in G (Petzold)",
       {"T120 O3 L4 MN D O2 G8 A8 B8 O3 C8 D O2 G G O3 E C8 D8 E8 F#8 G O2 G G",
        "O3 C D8 C8 O2 B8 A8 B O3 C8 O2 B8 A8 G8 F# G8 A8 B8 G8 A2."}},
      {"Eine kleine Nachtmusik (Mozart)",
       {"T120 O3 L4 MN G P8 D8 G P8 D8 G8 D8 G8 B8 >D2",
        "C P8 <A8 >C P8 <A8 >C8 <A8 F#8 A8 D2"}},
      {"William Tell Finale (Rossini)",
       {"T150 O2 L16 MS E8 E E E8 E E E8 E E A4 B4 >C#4 <E8 E E E8 E E A8 >C#8 <B4 G#4",
        "E8 E E E8 E E E8 E E A4 B4 >C#4 <A8 >C#8 <B8 G#8 A2"}},
      {"The Entertainer (Joplin)",
       {"T100 O3 L16 MN D D# E >C8 <E >C8 <E >C4. P16",
        "C D D# E C D E8 <B >D8 C4."}},
      {"Morning Mood (Grieg)",
       {"T100 O3 L8 ML G E D C D E G E D C D E D E G E G A E A G E D C4."}},
      {"Wiegenlied (Brahms)",
       {"T100 O3 L4 MN E8 E8 G. E8 E8 G. E8 G8 >C <B. A8 A G",
        "D8 E8 F D D8 E8 F. D8 F8 B8 A G B >C2."}},
      {"Sysop Call Fanfare",
       {"T160 O3 L8 MS C E G >C4 <G4 >C E2 P8",
        "MN <G >C E G2."}},
  }};
  return tunes;
}

}  // namespace vntx::tunes
