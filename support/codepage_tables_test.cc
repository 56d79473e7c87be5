#include "support/codepage_tables.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/kamenicky.h"

namespace pv {
namespace {

// The LetterOrder as published for the suite: position, letter, Unicode
// code point, then the bytes of code pages 0 to 4. Kept here verbatim as
// an independent copy of the table the code carries.
constexpr const char kLetterOrderTsv[] =
    R"tsv(position	letter	unicode	cp0_kamenicky	cp1_cp852	cp2_cp1250	cp3_koi8cs	cp4_plain
1	A	-	0	0	0	0	0
2	a	-	0	0	0	0	0
3	á	U+00E1	160	160	225	193	97
4	ä	U+00E4	132	132	228	209	97
5	Á	U+00C1	143	181	193	225	65
6	Ä	U+00C4	142	142	196	241	65
7	B	-	0	0	0	0	0
8	b	-	0	0	0	0	0
9	C	-	0	0	0	0	0
10	c	-	0	0	0	0	0
11	č	U+010D	135	159	232	195	99
12	Č	U+010C	128	172	200	227	67
13	D	-	0	0	0	0	0
14	d	-	0	0	0	0	0
15	ď	U+010F	131	212	239	196	100
16	Ď	U+010E	133	210	207	228	68
17	E	-	0	0	0	0	0
18	e	-	0	0	0	0	0
19	ě	U+011B	136	216	236	197	101
20	é	U+00E9	130	130	233	215	101
21	Ě	U+011A	137	183	204	229	69
22	É	U+00C9	144	144	201	247	69
23	F	-	0	0	0	0	0
24	f	-	0	0	0	0	0
25	G	-	0	0	0	0	0
26	g	-	0	0	0	0	0
27	H	-	0	0	0	0	0
28	h	-	0	0	0	0	0
29	CH	-	0	0	0	0	0
30	Ch	-	0	0	0	0	0
31	ch	-	0	0	0	0	0
32	I	-	0	0	0	0	0
33	i	-	0	0	0	0	0
34	í	U+00ED	161	161	237	201	105
35	Í	U+00CD	139	214	205	233	73
36	J	-	0	0	0	0	0
37	j	-	0	0	0	0	0
38	K	-	0	0	0	0	0
39	k	-	0	0	0	0	0
40	L	-	0	0	0	0	0
41	l	-	0	0	0	0	0
42	ĺ	U+013A	141	146	229	203	108
43	ľ	U+013E	140	150	190	204	108
44	Ĺ	U+0139	138	145	197	235	76
45	Ľ	U+013D	156	149	188	236	76
46	M	-	0	0	0	0	0
47	m	-	0	0	0	0	0
48	N	-	0	0	0	0	0
49	n	-	0	0	0	0	0
50	ň	U+0148	164	229	242	206	110
51	Ň	U+0147	165	213	210	238	78
52	O	-	0	0	0	0	0
53	o	-	0	0	0	0	0
54	ö	U+00F6	148	148	246	205	111
55	ó	U+00F3	162	162	243	207	111
56	ô	U+00F4	147	147	244	208	111
57	Ö	U+00D6	153	153	214	237	79
58	Ó	U+00D3	149	224	211	239	79
59	Ô	U+00D4	167	226	212	240	79
60	P	-	0	0	0	0	0
61	p	-	0	0	0	0	0
62	Q	-	0	0	0	0	0
63	q	-	0	0	0	0	0
64	R	-	0	0	0	0	0
65	r	-	0	0	0	0	0
66	ŕ	U+0155	170	234	224	198	114
67	ř	U+0159	169	253	248	210	114
68	Ŕ	U+0154	171	232	192	230	82
69	Ř	U+0158	158	252	216	242	82
70	S	-	0	0	0	0	0
71	s	-	0	0	0	0	0
72	š	U+0161	168	231	154	211	115
73	Š	U+0160	155	230	138	243	83
74	T	-	0	0	0	0	0
75	t	-	0	0	0	0	0
76	ť	U+0165	159	156	157	212	116
77	Ť	U+0164	134	155	141	244	84
78	U	-	0	0	0	0	0
79	u	-	0	0	0	0	0
80	ü	U+00FC	129	129	252	200	117
81	ů	U+016F	150	133	249	202	117
82	ú	U+00FA	163	163	250	213	117
83	Ü	U+00DC	154	154	220	232	85
84	Ů	U+016E	166	222	217	234	85
85	Ú	U+00DA	151	233	218	245	85
86	V	-	0	0	0	0	0
87	v	-	0	0	0	0	0
88	W	-	0	0	0	0	0
89	w	-	0	0	0	0	0
90	X	-	0	0	0	0	0
91	x	-	0	0	0	0	0
92	Y	-	0	0	0	0	0
93	y	-	0	0	0	0	0
94	ý	U+00FD	152	236	253	217	121
95	Ý	U+00DD	157	237	221	249	89
96	Z	-	0	0	0	0	0
97	z	-	0	0	0	0	0
98	ž	U+017E	145	167	158	218	122
99	Ž	U+017D	146	166	142	250	90
100	-	-	0	0	0	0	0
101	│	U+2502	179	179	0	0	179
102	─	U+2500	196	196	0	0	196
103	┌	U+250C	218	218	0	0	218
104	└	U+2514	192	192	0	0	192
105	┐	U+2510	191	191	0	0	191
106	┘	U+2518	217	217	0	0	217
107	├	U+251C	195	195	0	0	195
108	┤	U+2524	180	180	0	0	180
109	┬	U+252C	194	194	0	0	194
110	┴	U+2534	193	193	0	0	193
111	┼	U+253C	197	197	0	0	197
112	║	U+2551	186	186	0	0	186
113	═	U+2550	205	205	0	0	205
114	╔	U+2554	201	201	0	0	201
115	╚	U+255A	200	200	0	0	200
116	╗	U+2557	187	187	0	0	187
117	╝	U+255D	188	188	0	0	188
118	╠	U+2560	204	204	0	0	204
119	╣	U+2563	185	185	0	0	185
120	╦	U+2566	203	203	0	0	203
121	╩	U+2569	202	202	0	0	202
122	╬	U+256C	206	206	0	0	206
123	§	U+00A7	173	21	167	0	21
124	↓	U+2193	25	25	187	0	0
125	▀	U+2580	223	223	151	0	0
126	▄	U+2584	220	220	135	0	0
)tsv";

// One line of the table. The index of byte is the code page number, so byte[kWindows1250] is the
// third byte column, and a 0 there means that the page has no byte at this position. The letter
// serves only the failure messages; it is a string because it can be a digraph or a multi-byte
// UTF-8 character.
struct Row {
  int position;
  std::string letter;
  uint32_t unicode;  // 0 for "-"
  int byte[5];
};

// The fields are split by operator>> at the tabs, which works because no column is ever left
// blank: a missing value is written as - or 0.
std::vector<Row> ReferenceRows() {
  std::vector<Row> rows;
  std::istringstream in(kLetterOrderTsv);
  std::string line;
  std::getline(in, line);  // column names
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    std::istringstream fields(line);
    Row r;
    std::string unicode;
    fields >> r.position >> r.letter >> unicode;
    r.unicode = 0;
    // The substr(2) drops the U+ before the hexadecimal digits: U+010D becomes 010D, which is 269.
    if (unicode != "-")
      r.unicode = static_cast<uint32_t>(std::stoul(unicode.substr(2), nullptr, 16));
    for (int& b : r.byte) fields >> b;
    rows.push_back(r);
  }
  return rows;
}

TEST(LetterOrder, HoldsTheReferenceBytesAtAll126Positions) {
  const std::vector<Row> rows = ReferenceRows();
  // Fatal, because a table that had lost rows would let the loop below pass with fewer checks.
  ASSERT_EQ(rows.size(), 126u);
  for (const Row& r : rows) {
    for (int cp = 0; cp <= 4; cp++) {
      EXPECT_EQ(LetterByte(r.position, cp), r.byte[cp])
          << "position " << r.position << " (" << r.letter << ") cp " << cp;
      // Every byte of the upper half (and 25) leads back to its position.
      const int b = r.byte[cp];
      // Page 4 has no way back, since á and ä both become 97 there. A 0 is no byte at all, and the
      // 21 that page 1 holds for § is left out as well.
      if (cp <= 3 && (b >= 128 || b == 25)) {
        EXPECT_EQ(LetterPosition(static_cast<uint8_t>(b), cp), r.position)
            << r.letter << " byte " << b << " cp " << cp;
      }
    }
  }
  // Positions 0 and 127 lie just outside 1 to 126. Position 3 has a byte in all five pages, so the
  // 0 for page 5 can only come from the page number.
  EXPECT_EQ(LetterByte(0, 0), 0);
  EXPECT_EQ(LetterByte(127, 0), 0);
  EXPECT_EQ(LetterByte(3, 5), 0);
}

TEST(LetterPosition, PlainLettersAndWindowsBoxStandIns) {
  struct Case {
    int byte, cp, position;
  };
  for (const Case& c : std::initializer_list<Case>{
           {'A', 0, 1},
           {'a', 3, 2},
           {'C', 1, 9},
           {'h', 2, 28},
           {'I', 0, 32},
           {'Z', 2, 96},
           {'z', 0, 97},
           {'0', 0, 0},
           {0, 0, 0},
           {250, 0, 0},
           {128, 2, 101},
           {134, 2, 107},
           {136, 2, 109},
           {144, 2, 110},
           {152, 2, 116},
           {160, 2, 117},
           {165, 2, 121},
           {168, 2, 122},
           {179, 2, 0},   // the Kamenický box byte
                          // means nothing here
           {128, 0, 12},  // Č in Kamenický
           {'A', 4, 0},
           {'A', -1, 0},
       }) {
    EXPECT_EQ(LetterPosition(static_cast<uint8_t>(c.byte), c.cp), c.position)
        << "byte " << c.byte << " cp " << c.cp;
  }
}

TEST(CodePoints, TheBytesOfKamenickyAndWindows1250AreTheReferenceCharacters) {
  // The letters, the box drawing and "§"; the characters of the suite's
  // last three rows are stand-ins, not their code pages' characters.
  for (const Row& r : ReferenceRows()) {
    // A unicode of 0 marks the plain letters, the digraphs and the empty position 100, for which
    // the table gives no character to compare.
    if (r.unicode == 0 || r.position > kSectionSignPosition) continue;
    const int kam = r.byte[kKamenicky], win = r.byte[kWindows1250];
    EXPECT_EQ(KamenickyCodePoint(static_cast<uint8_t>(kam)), r.unicode) << r.letter;
    EXPECT_EQ(KamenickyByte(r.unicode), kam) << r.letter;
    // The box rows 101 to 122 have 0 in this column; without the condition they would ask for the
    // character of byte 0.
    if (win != 0) {
      EXPECT_EQ(Windows1250CodePoint(static_cast<uint8_t>(win)), r.unicode) << r.letter;
    }
  }
}

TEST(KamenickyCodePoint, EveryByteHasACharacterOfItsOwn) {
  // So no text loses a byte on its way through UTF-8.
  std::set<uint32_t> seen;
  for (int b = 0; b < 256; b++) {
    const uint32_t cp = KamenickyCodePoint(static_cast<uint8_t>(b));
    seen.insert(cp);
    // Getting b back also proves that no two bytes share a character, as KamenickyByte could
    // return only one of them.
    EXPECT_EQ(KamenickyByte(cp), b) << b;
  }
  EXPECT_EQ(seen.size(), 256u);
  EXPECT_EQ(KamenickyCodePoint(0xE1), 0x00DFu);  // the PC's "ß" where no letter is
  EXPECT_EQ(KamenickyCodePoint(173), 0x00A7u);   // the suite's "§", not the PC's "¡"
  // The first three are real code points without a Kamenický byte; 0x110000 is one past the last
  // code point of Unicode, so the lookup has to cope with values out of range too.
  for (uint32_t none : {0x20ACu, 0x0142u, 0xFFFDu, 0x110000u}) {
    EXPECT_EQ(KamenickyByte(none), -1) << none;
  }
}

TEST(Windows1250CodePoint, TheLettersOfTheSuiteHaveTheirCharacters) {
  const std::string letters = "áäÁÄčČďĎěéĚÉíÍĺľĹĽňŇöóôÖÓÔŕřŔŘšŠťŤüůúÜŮÚýÝžŽ§";
  // One byte for each letter above, in the same order: the fifth, 0xE8, is č. A letter added to
  // one string needs its byte at the same place in the other.
  const std::string cp1250 =
      "\xE1\xE4\xC1\xC4\xE8\xC8\xEF\xCF\xEC\xE9\xCC\xC9\xED\xCD\xE5\xBE\xC5\xBC\xF2\xD2\xF6"
      "\xF3\xF4\xD6\xD3\xD4\xE0\xF8\xC0\xD8\x9A\x8A\x9D\x8D\xFC\xF9\xFA\xDC\xD9\xDA\xFD\xDD"
      "\x9E\x8E\xA7";
  std::string utf8;
  // Each of these characters takes two bytes in UTF-8, so the 45 bytes become 90.
  for (char c : cp1250) AppendUtf8(Windows1250CodePoint(static_cast<uint8_t>(c)), &utf8);
  EXPECT_EQ(utf8, letters);
  struct Case {
    uint8_t byte;
    uint32_t code_point;
  };
  // These are the code page's own characters, not the suite's use of the bytes: 0x80 is the euro
  // sign although LetterPosition takes it for box position 101, and 0xBB is » although the table
  // has ↓ there.
  for (const Case& c : std::initializer_list<Case>{{'A', 'A'},
                                                   {0x80, 0x20AC},
                                                   {0x81, 0xFFFD},
                                                   {0x83, 0xFFFD},
                                                   {0x88, 0xFFFD},
                                                   {0x90, 0xFFFD},
                                                   {0x98, 0xFFFD},
                                                   {0x96, 0x2013},
                                                   {0xBB, 0x00BB},
                                                   {0xFF, 0x02D9}}) {
    // The int conversion makes the message show a number; a uint8_t would go to the stream as a
    // character.
    EXPECT_EQ(Windows1250CodePoint(c.byte), c.code_point) << int(c.byte);
  }
}

}  // namespace
}  // namespace pv
