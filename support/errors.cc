/*
 * Turns error numbers into Czech texts and ends the program on a fatal failure. ErrorText searches
 * a fixed table whose texts are converted to Kamenický once and then shared by later calls.
 * ReportFailure passes a failure to the reporter in the options or, when there is none, to
 * FatalExit, which ExitReporter uses as well. FatalExit writes the message to standard output, may
 * wait for a line, and does not return.
 */
#include "support/errors.h"

#include <cstdlib>
#include <string>

#include "support/kamenicky.h"
#include "support/number_text.h"
#include "support/platform.h"
#include "support/text.h"

namespace pv {

namespace {

// ErrorText compares the code for equality, so the rows need no order and the codes may have gaps.
// Two codes can share a text, as 5 and 65 do; if one code had two rows, the first would win.
struct ErrorEntry {
  int32_t code;
  const char* text;  // UTF-8; turned into Kamenický once
};

// Codes 1..88 are the operating system's file error codes, 100..106 the
// runtime's I/O codes, 200..216 its run-time error codes.
constexpr ErrorEntry kErrorTexts[] = {
    {1, "chybné číslo funkce DOS"},
    {2, "soubor nenalezen"},
    {3, "adresář nenalezen"},
    {4, "příliž mnoho otevřených souborů"},
    {5, "přístup odepřen"},
    {6, "porušen FileHandle souboru"},
    {7, "porušen řídící blok paměti"},
    {8, "nedostatek paměti"},
    {9, "neplatná adresa bloku paměti"},
    {10, "neplatné prostředí (environment)"},
    {11, "chybný formát"},
    {12, "neplatná hodnota FileMode"},
    {13, "chybná data"},
    {15, "špatné číslo mechaniky"},
    {16, "nelze zrušit aktuální adresář"},
    {17, "Rename: jména nejsou na téže mechanice"},
    {18, "nejsou další soubory"},
    {19, "disketa chráněna proti zápisu"},
    {20, "neznámá jednotka (unit)"},
    {21, "jednotka (drive) nepřipravena"},
    {22, "neznámý příkaz"},
    {23, "chyba CRC v datech"},
    {24, "požadavek nesprávně zadán"},
    {25, "chyba při nastavení hlavy (seek)"},
    {26, "neznámý typ média"},
    {27, "sektor nebyl nalezen"},
    {28, "chybí papír v tiskárně"},
    {29, "chyba zařízení při zápisu"},
    {30, "chyba zařízení při čtení"},
    {31, "chyba hardware"},
    {32, "chyba při sdílení souborů"},
    {33, "chyba při přístupu ke sdílenému souboru"},
    {34, "nesprávně provedená výměna disků"},
    {35, "není volný řídící blok souboru (FCB)"},
    {36, "přetečení bafru pro sdílení souborů"},
    {50, "síťový požadavek není podporován"},
    {51, "vzdálený počítač není na příjmu"},
    {52, "jméno je již v síti použito"},
    {53, "síťové jméno nenalezeno"},
    {54, "síť je přetížena"},
    {55, "zařízení v síti již neexistuje"},
    {56, "překročen limit síťových příkazů"},
    {57, "chyba technického vybavení sítě"},
    {58, "nesprávná odezva ze sítě"},
    {59, "neočekávaná chyba sítě"},
    {60, "nekompatibilní připojení vzdáleného počítače"},
    {61, "tisková fronta je plná"},
    {62, "nedostatek místa pro tisk souboru"},
    {63, "tištěný soubor byl zrušen"},
    {64, "síťové jméno bylo zrušeno"},
    {65, "přístup odepřen"},
    {66, "nepřístupný typ síťového zařízení"},
    {67, "síťové jméno nenalezeno"},
    {68, "překročen limit síťových jmen"},
    {69, "překročen časový limit v síti"},
    {70, "dočasně pozastavena práce"},
    {71, "síťový požadavek nebyl přijat"},
    {72, "přesměrování disku nebo tisku je zastaveno"},
    {80, "soubor již existuje"},
    {82, "nelze vytvořit adresářovou položku"},
    {83, "požadavek byl zrušen INT 24h"},
    {84, "příliž mnoho přesměrování"},
    {85, "zdvojené přesměrování"},
    {86, "nesprávné heslo"},
    {87, "nesprávný parametr"},
    {88, "chyba zařízení sítě"},
    {100, "chyba diskového čtení"},
    {101, "chyba zápisu na disk (plný disk)"},
    {102, "soubor nemá přiřazeno jméno"},
    {103, "soubor není otevřen"},
    {104, "soubor není otevřen pro vstup"},
    {105, "soubor není otevřen pro výstup"},
    {106, "nenumerický formát vstupních dat"},
    {200, "dělení nulou"},
    {201, "hodnota mimo povolený rozsah"},
    {202, "přetečení zásobníku"},
    {203, "nedostatek místa v paměti (Heap)"},
    {204, "chybná hodnota ukazatele"},
    {205, "přetečení v pohyblivé čárce"},
    {206, "podtečení v pohyblivé čárce"},
    {207, "chybné číslo v pohyblivé čárce"},
    {208, "overlay manager není instalován"},
    {209, "chyba čtení .OVR"},
    {210, "objekt není inicializován"},
    {211, "volání procedury Abstract"},
    {212, "chybná registrace Streamu"},
    {213, "index seznamu mimo rozsah"},
    {214, "seznam nelze rozšířit"},
    {215, "přetečení v pevné čárce"},
    {216, "chyba všeobecné ochrany"},
};
constexpr int kErrorCount = sizeof(kErrorTexts) / sizeof(kErrorTexts[0]);
// A row added or removed must be matched by the number here, or the build stops.
static_assert(kErrorCount == 90, "the error text table has 90 entries");

// The Kamenický form of every table text, made on first use.
const PStr* KamenickyTexts() {
  // texts[i] is the converted form of kErrorTexts[i], and ErrorText relies on the two sharing an
  // index. A local static is initialized once even when several threads arrive together. The array
  // is never deleted, so the pointer stays usable while static objects are destroyed at exit.
  static const PStr* texts = [] {
    PStr* t = new PStr[kErrorCount];
    for (int i = 0; i < kErrorCount; ++i) t[i] = KamenickyText(kErrorTexts[i].text);
    return t;
  }();
  return texts;
}

}  // namespace

PStr ErrorText(int32_t code) {
  // The mapped number serves only the search. Code 152 becomes 152 - 131 = 21 and gets the text of
  // row 21. Code 168 becomes 37, which has no row, so the general text is used and shows 168, the
  // number the caller passed.
  int32_t lookup = code;
  // Codes 150..199 stand for the OS codes 19..68.
  if (lookup >= 150 && lookup <= 199) lookup -= 131;
  const PStr* texts = KamenickyTexts();
  for (int i = 0; i < kErrorCount; ++i) {
    if (kErrorTexts[i].code == lookup) return texts[i];
  }
  // "chyba číslo" and the first four characters of the code's decimal text.
  static const PStr kDefault = KamenickyText("chyba číslo ");
  // Append must work on a copy, since kDefault is shared by later calls and has to keep its bare
  // prefix.
  PStr text = kDefault;
  // 12345 shows as 1234, while a code of up to four characters shows whole.
  text.Append(IntToText(code, 0).view().substr(0, 4));
  return text;
}

Reporter::~Reporter() = default;

void FatalExit(Env* env, const ConsoleSettings& console, const Failure& failure) {
  const ConsoleForm form = console.form;
  const bool wait = console.pause;
  // Asked separately from the pause flag, because the pause can be off on a terminal and the
  // message must still be escaped there.
  const bool terminal = env->IsTerminal(Env::Stream::kStdout);
  std::string text = "Chyba: ";
  text += ConsoleText(failure.message, failure.page, failure.path, form, terminal);
  text += '\n';
  if (wait) {
    static const PStr kPressEnter = KamenickyText("Stiskněte Enter.");
    // The prompt is a fixed text without a path or control characters, so an empty subject and the
    // default terminal argument are enough. It takes the same form as the message so that both
    // lines reach the reader in one encoding.
    text += ConsoleText(kPressEnter, MessagePage::kKamenicky, PStr(), form);
    text += '\n';
  }
  // The lines go out in one write so that they cannot be split. A message
  // that could not be shown is not waited for; a failed or ended read ends
  // the wait as Enter does. The exit code is 1 either way.
  if (env->WriteStdout(text) && wait) env->ReadStdinLine();
  env->Exit(1);
  // _Exit runs no static destructors and no atexit handlers.
  std::_Exit(1);  // an Env whose Exit came back still ends the run
}

// Does not return, so with this reporter nothing after a ReportFailure call runs.
void ExitReporter::Report(const Failure& failure) { FatalExit(env_, console_, failure); }

// Returns whenever the reporter's Report does, so a caller must be ready to go on after the call.
// Without a reporter options.env has to be set: the console settings are read through it at this
// moment, and the process ends with exit code 1.
void ReportFailure(const Options& options, const Failure& failure) {
  if (options.reporter != nullptr) {
    options.reporter->Report(failure);
    return;
  }
  FatalExit(options.env, ReadConsoleSettings(options.env), failure);
}

}  // namespace pv
