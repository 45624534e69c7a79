<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="pl">
<context>
    <name>ConnectionCommands</name>
    <message>
        <source>Nie można otworzyć wybranego portu komunikacyjnego</source>
        <translation>Cannot open the chosen serial port</translation>
    </message>
    <message>
        <source>Błąd portu szeregowego</source>
        <translation>Serial port error</translation>
    </message>
    <message>
        <source>Urządzenie portu %1 (%2) zostało odłączone. Połączenie zostało zamknięte.</source>
        <translation>The device of port %1 (%2) was unplugged. The connection has been closed.</translation>
    </message>
    <message>
        <source>%1: brak portu szeregowego</source>
        <translation>%1: no serial port</translation>
    </message>
</context>
<context>
    <name>DialogService</name>
    <message>
        <source>Anuluj</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Tak</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>Nie</source>
        <translation>No</translation>
    </message>
    <message>
        <source>strona %1 z %2</source>
        <translation>page %1 of %2</translation>
    </message>
    <message>
        <source>strona %1</source>
        <translation>page %1</translation>
    </message>
</context>
<context>
    <name>FileCommands</name>
    <message>
        <source>Pliki Velmora(*.vlm)</source>
        <translation>Velmora files (*.vlm)</translation>
    </message>
    <message>
        <source>Lista jest pusta.</source>
        <translation>The list is empty.</translation>
    </message>
    <message>
        <source>Komunikat</source>
        <translation>Message</translation>
    </message>
    <message>
        <source>Błąd</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Zapisać mimo to?</source>
        <translation>Save anyway?</translation>
    </message>
    <message>
        <source>Ładuj</source>
        <translation>Upload</translation>
    </message>
    <message>
        <source>Zapis do pamięci sterownika</source>
        <translation>Writing to the board&apos;s memory</translation>
    </message>
    <message>
        <source>Błąd zapisu danych do EEPROM</source>
        <translation>Error writing data to the EEPROM</translation>
    </message>
    <message>
        <source>Odczyt pamięci sterownika</source>
        <translation>Reading the board&apos;s memory</translation>
    </message>
    <message>
        <source>Błąd odczytu danych z EEPROM</source>
        <translation>Error reading data from the EEPROM</translation>
    </message>
    <message>
        <source>oczekiwano 9 wartości (8 kanałów i opóźnienia), z numerem rekordu na początku lub bez niego</source>
        <translation>9 values were expected (8 channels and the delay), with or without the record number in front</translation>
    </message>
    <message>
        <source>jedna z wartości nie jest liczbą całkowitą</source>
        <translation>one of the values is not a whole number</translation>
    </message>
    <message>
        <source>wartość kanału jest spoza zakresu 0-255</source>
        <translation>a channel value is outside the range 0-255</translation>
    </message>
    <message>
        <source>opóźnienie jest spoza zakresu 0-65535</source>
        <translation>the delay is outside the range 0-65535</translation>
    </message>
    <message>
        <source>cudzysłów nie jest zamknięty w tym wierszu</source>
        <translation>a quotation mark is not closed on this line</translation>
    </message>
    <message>
        <source>Nie można zaimportować pliku %1:
wiersz %2: %3.
Nic nie zostało zaimportowane.</source>
        <translation>Cannot import the file %1:
line %2: %3.
Nothing was imported.</translation>
    </message>
    <message>
        <source>Pokazy Velmora (*.vshow)</source>
        <translation>Velmora shows (*.vshow)</translation>
    </message>
    <message>
        <source>Pliki i pokazy Velmora (*.vlm *.vshow)</source>
        <translation>Velmora files and shows (*.vlm *.vshow)</translation>
    </message>
    <message>
        <source>Plik .vlm zachowa tylko rekordy. Nie zachowa:</source>
        <translation>A .vlm file keeps only the records. It will not keep:</translation>
    </message>
    <message>
        <source>Zapisz Jako</source>
        <translation>Save As</translation>
    </message>
    <message>
        <source>nazw kanałów</source>
        <translation>the channels&apos; names</translation>
    </message>
    <message>
        <source>granic impulsów</source>
        <translation>the pulse limits</translation>
    </message>
    <message>
        <source>pozycji spoczynkowych</source>
        <translation>the home positions</translation>
    </message>
    <message>
        <source>odwróconych kierunków</source>
        <translation>the reversed directions</translation>
    </message>
    <message>
        <source>największych zmian na ramkę</source>
        <translation>the largest changes per frame</translation>
    </message>
    <message>
        <source>danych pokazu zapisanych przez nowszą wersję programu</source>
        <translation>show data written by a newer version of the program</translation>
    </message>
    <message>
        <source>Do sterownika zapisano wartości przycięte do granic kanałów: %1.</source>
        <translation>Values clipped to the channels&apos; limits were written to the controller: %1.</translation>
    </message>
    <message>
        <source>Pliki CSV (*.csv);;Wszystkie pliki (*)</source>
        <translation>CSV files (*.csv);;All files (*)</translation>
    </message>
    <message>
        <source>przejść między rekordami</source>
        <translation>the transitions between records</translation>
    </message>
    <message>
        <source>Zapisać płynne przejścia do sterownika jako rekordy pośrednie? (%1 z %2 rekordów)</source>
        <translation>Write the smooth transitions to the controller as in-between records? (%1 of %2 records)</translation>
    </message>
    <message>
        <source>Przejścia zapisano co %1 ms (%2 × 20 ms), bo co 20 ms nie zmieściłyby się w pamięci sterownika.</source>
        <translation>The transitions were written every %1 ms (%2 × 20 ms): every 20 ms they would not fit in the controller&apos;s memory.</translation>
    </message>
    <message>
        <source>dźwięku</source>
        <translation>the sound</translation>
    </message>
    <message>
        <source>Nie znaleziono pliku dźwiękowego pokazu:
%1

Pokaz otwarto bez dźwięku.</source>
        <translation>The show&apos;s sound file was not found:
%1

The show was opened without sound.</translation>
    </message>
</context>
<context>
    <name>FileErrorText</name>
    <message>
        <source>Brak miejsca na urządzeniu</source>
        <translation>No space left on the device</translation>
    </message>
    <message>
        <source>Przekroczony przydział miejsca na dysku</source>
        <translation>Disk quota exceeded</translation>
    </message>
    <message>
        <source>Plik przekroczyłby największy dozwolony rozmiar</source>
        <translation>The file would exceed the largest size allowed</translation>
    </message>
    <message>
        <source>Odmowa dostępu</source>
        <translation>Permission denied</translation>
    </message>
    <message>
        <source>Nie ma takiego pliku ani folderu</source>
        <translation>No such file or folder</translation>
    </message>
    <message>
        <source>Część ścieżki nie jest folderem</source>
        <translation>A part of the path is not a folder</translation>
    </message>
    <message>
        <source>To jest folder, nie plik</source>
        <translation>This is a folder, not a file</translation>
    </message>
    <message>
        <source>Nazwa pliku jest za długa</source>
        <translation>The file name is too long</translation>
    </message>
    <message>
        <source>Zbyt wiele dowiązań symbolicznych po drodze do pliku</source>
        <translation>Too many symbolic links on the way to the file</translation>
    </message>
    <message>
        <source>System plików tylko do odczytu</source>
        <translation>Read-only file system</translation>
    </message>
    <message>
        <source>Błąd wejścia/wyjścia: urządzenie nie odczytało lub nie zapisało danych</source>
        <translation>Input/output error: the device failed to read or write the data</translation>
    </message>
    <message>
        <source>Nie ma takiego urządzenia albo nikt nie odbiera z potoku</source>
        <translation>No such device, or nobody is reading from the pipe</translation>
    </message>
    <message>
        <source>Odbiorca potoku przestał czytać</source>
        <translation>The reader of the pipe stopped reading</translation>
    </message>
    <message>
        <source>Plik lub urządzenie jest zajęte</source>
        <translation>The file or device is busy</translation>
    </message>
    <message>
        <source>Plik jest uruchomionym programem</source>
        <translation>The file is a running program</translation>
    </message>
    <message>
        <source>Nie można przenieść pliku na inny system plików</source>
        <translation>A file cannot be moved to another file system</translation>
    </message>
    <message>
        <source>Program ma otwartych zbyt wiele plików</source>
        <translation>The program has too many files open</translation>
    </message>
    <message>
        <source>W systemie jest otwartych zbyt wiele plików</source>
        <translation>The system has too many files open</translation>
    </message>
    <message>
        <source>Za mało pamięci</source>
        <translation>Not enough memory</translation>
    </message>
    <message>
        <source>Plik jest chwilowo niedostępny; spróbuj ponownie</source>
        <translation>The file is unavailable for the moment; try again</translation>
    </message>
    <message>
        <source>System plików nie obsługuje tej operacji</source>
        <translation>The file system does not support this operation</translation>
    </message>
    <message>
        <source>Plik zniknął z serwera plików</source>
        <translation>The file has gone from the file server</translation>
    </message>
    <message>
        <source>Serwer plików nie odpowiedział na czas</source>
        <translation>The file server did not answer in time</translation>
    </message>
    <message>
        <source>Błąd systemu nr %1: %2</source>
        <translation>System error %1: %2</translation>
    </message>
    <message>
        <source>Nie można zapisać pliku %1:
%2</source>
        <translation>Cannot save the file %1:
%2</translation>
    </message>
    <message>
        <source>Poprzedniej zawartości pliku nie udało się przywrócić: plik jest teraz uszkodzony. Lista w programie jest cała: zapisz ją ponownie, najlepiej w innym miejscu.</source>
        <translation>The previous content of the file could not be restored: the file is now damaged. The list in the program is intact: save it again, preferably somewhere else.</translation>
    </message>
    <message>
        <source>To nie jest zwykły plik</source>
        <translation>This is not a regular file</translation>
    </message>
    <message>
        <source>Nie można odczytać pliku %1:
%2</source>
        <translation>Cannot read the file %1:
%2</translation>
    </message>
</context>
<context>
    <name>MainMenus</name>
    <message>
        <source>Plik</source>
        <translation>File</translation>
    </message>
    <message>
        <source>Edytuj</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>Pomoc</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>Kanały</source>
        <translation>Channels</translation>
    </message>
    <message>
        <source>Ruch</source>
        <translation>Motion</translation>
    </message>
    <message>
        <source>Przejście rekordu</source>
        <translation>Record transition</translation>
    </message>
    <message>
        <source>Przejście wszystkich rekordów</source>
        <translation>Transition of all records</translation>
    </message>
    <message>
        <source>Dźwięk</source>
        <translation>Sound</translation>
    </message>
</context>
<context>
    <name>OpenFailure</name>
    <message>
        <source>%1: żaden port szeregowy nie odpowiada tej nazwie</source>
        <translation>%1: no serial port answers to this name</translation>
    </message>
    <message>
        <source>%1: brak uprawnień do portu; użytkownik musi należeć do grupy „dialout”</source>
        <translation>%1: no permission for the port; the user must be in the “dialout” group</translation>
    </message>
    <message>
        <source>%1: port jest używany przez inny program</source>
        <translation>%1: the port is in use by another program</translation>
    </message>
    <message>
        <source>%1: nie ma takiego urządzenia</source>
        <translation>%1: no such device</translation>
    </message>
    <message>
        <source>%1: nie można otworzyć portu</source>
        <translation>%1: the port cannot be opened</translation>
    </message>
</context>
<context>
    <name>ShowErrorText</name>
    <message>
        <source>To nie jest poprawny tekst JSON</source>
        <translation>This is not valid JSON text</translation>
    </message>
    <message>
        <source>To nie jest pokaz Velmora (brak &quot;format&quot;: &quot;velmora-show&quot;)</source>
        <translation>This is not a Velmora show (no &quot;format&quot;: &quot;velmora-show&quot;)</translation>
    </message>
    <message>
        <source>Pokaz zapisano w wersji %1 formatu, nowszej niż wersja %2, którą zna ten program; otwórz go nowszą wersją programu</source>
        <translation>The show was written in version %1 of the format, newer than version %2, which this program knows; open it with a newer version of the program</translation>
    </message>
    <message>
        <source>Niewłaściwa budowa pokazu: brak pola, pole złego rodzaju albo zła liczba elementów</source>
        <translation>The show is not built right: a field is missing, of the wrong kind, or has the wrong number of elements</translation>
    </message>
    <message>
        <source>Wartość kanału spoza zakresu 0..255 albo najniższy impuls wyższy od najwyższego</source>
        <translation>A channel value outside 0..255, or a lowest pulse above the highest</translation>
    </message>
    <message>
        <source>Opóźnienie spoza zakresu 0..65535</source>
        <translation>A delay outside 0..65535</translation>
    </message>
    <message>
        <source>Nazwa kanału dłuższa niż %1 znaki</source>
        <translation>A channel name longer than %1 characters</translation>
    </message>
    <message>
        <source>Nie można wczytać pokazu %1:
%2 (wiersz %3, kolumna %4).</source>
        <translation>Cannot load the show %1:
%2 (line %3, column %4).</translation>
    </message>
</context>
<context>
    <name>StepNames</name>
    <message>
        <source>Nowy rekord</source>
        <translation>New record</translation>
    </message>
    <message>
        <source>Wytnij</source>
        <translation>Cut</translation>
    </message>
    <message>
        <source>Wklej</source>
        <translation>Paste</translation>
    </message>
    <message>
        <source>Kasuj</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Kasuj wszystkie</source>
        <translation>Delete all</translation>
    </message>
    <message>
        <source>Opóźnienie</source>
        <translation>Delay</translation>
    </message>
    <message>
        <source>Wybór rekordu</source>
        <translation>Record choice</translation>
    </message>
    <message>
        <source>Otwórz</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>Dodaj z pliku</source>
        <translation>Add from file</translation>
    </message>
    <message>
        <source>Wczytaj</source>
        <translation>Download</translation>
    </message>
    <message>
        <source>Nagrywanie</source>
        <translation>Recording</translation>
    </message>
    <message>
        <source>Suwak CH%1</source>
        <translation>Slider CH%1</translation>
    </message>
    <message>
        <source>Ustawienia kanałów</source>
        <translation>Channel settings</translation>
    </message>
    <message>
        <source>Importuj CSV</source>
        <translation>Import CSV</translation>
    </message>
    <message>
        <source>Oś czasu CH%1</source>
        <translation>Timeline CH%1</translation>
    </message>
    <message>
        <source>Oś czasu: opóźnienie</source>
        <translation>Timeline delay</translation>
    </message>
    <message>
        <source>Przejście rekordu</source>
        <translation>Record transition</translation>
    </message>
    <message>
        <source>Przejścia wszystkich rekordów</source>
        <translation>Transitions of all records</translation>
    </message>
    <message>
        <source>Wypal przejścia</source>
        <translation>Bake transitions</translation>
    </message>
    <message>
        <source>Dźwięk</source>
        <translation>Sound</translation>
    </message>
    <message>
        <source>Usuń dźwięk</source>
        <translation>Remove Sound</translation>
    </message>
    <message>
        <source>Przesunięcie dźwięku</source>
        <translation>Move sound</translation>
    </message>
    <message>
        <source>Kanał z dźwięku</source>
        <translation>Channel from sound</translation>
    </message>
</context>
<context>
    <name>UploadProblem</name>
    <message>
        <source>Rekord %1 ma opóźnienie %2: sterownik zakończy na nim sekwencję, dalsze rekordy zostaną pominięte.</source>
        <translation>Record %1 has delay %2: the board will end the sequence there and skip the records after it.</translation>
    </message>
    <message>
        <source>Rekord %1: opóźnienie %2 przekracza zakres 0-32767 i wróci ze sterownika jako %3%4.</source>
        <translation>Record %1: delay %2 exceeds the range 0-32767 and will come back from the board as %3%4.</translation>
    </message>
    <message>
        <source>, a pętla wróci jako włączona</source>
        <translation>, and the loop will come back switched on</translation>
    </message>
    <message>
        <source>Rekord %1, kanał %2: wartość %3 przekracza zakres 0-255 i wróci ze sterownika jako %4.</source>
        <translation>Record %1, channel %2: value %3 exceeds the range 0-255 and will come back from the board as %4.</translation>
    </message>
    <message>
        <source>Lista ma %1 rekordów, a pamięć sterownika mieści najwyżej %2; zapisanych zostanie tylko pierwszych %2 rekordów, bez znacznika końca.</source>
        <translation>The list has %1 records and the board&apos;s memory holds at most %2; only the first %2 records will be stored, without an end mark.</translation>
    </message>
</context>
<context>
    <name>velmora::AboutBox</name>
    <message>
        <source>O programie</source>
        <translation>About</translation>
    </message>
    <message>
        <source>Program obsługi Velmora
wersja:       %1
Projekt Velmora
Sterownik 8 serwomechanizmów

Zgłoszenia błędów i pytania:
lista zgłoszeń projektu Velmora
Dokumentacja: plik README
Wirtualny sterownik: velmora-sim
Licencja: zob. repozytorium
Dziękujemy za korzystanie!</source>
        <translation>Velmora Control Program
version:       %1
The Velmora project
8-servo controller

Bug reports and questions:
the Velmora project&apos;s issue list
Documentation: the README file
Virtual board: velmora-sim
Licence: see the repository
Thank you for using Velmora!</translation>
    </message>
</context>
<context>
    <name>velmora::BoardPanel</name>
    <message>
        <source>Ukryj rejestrator</source>
        <translation>Hide recorder</translation>
    </message>
    <message>
        <source>Pokaż rejestrator</source>
        <translation>Show recorder</translation>
    </message>
    <message>
        <source>Wczytaj</source>
        <translation>Download</translation>
    </message>
    <message>
        <source>Ładuj</source>
        <translation>Upload</translation>
    </message>
</context>
<context>
    <name>velmora::ChannelSettingsDialog</name>
    <message>
        <source>Ustawienia kanałów</source>
        <translation>Channel settings</translation>
    </message>
    <message>
        <source>Kanał</source>
        <translation>Channel</translation>
    </message>
    <message>
        <source>Nazwa</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Najniższy [ms]</source>
        <translation>Lowest [ms]</translation>
    </message>
    <message>
        <source>Najwyższy [ms]</source>
        <translation>Highest [ms]</translation>
    </message>
    <message>
        <source>Spoczynek [ms]</source>
        <translation>Home [ms]</translation>
    </message>
    <message>
        <source>Odwrócony</source>
        <translation>Reversed</translation>
    </message>
    <message>
        <source>Największa zmiana
na 20 ms [ms]</source>
        <translation>Largest change
per 20 ms [ms]</translation>
    </message>
    <message>
        <source>brak</source>
        <translation>none</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Anuluj</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Kanał %1: najniższy impuls jest większy niż najwyższy.</source>
        <translation>Channel %1: the lowest pulse is higher than the highest.</translation>
    </message>
    <message>
        <source>Kanał %1: pozycja spoczynkowa leży poza granicami kanału.</source>
        <translation>Channel %1: the home position lies outside the channel&apos;s limits.</translation>
    </message>
</context>
<context>
    <name>velmora::ClockPanel</name>
    <message>
        <source>Zegar</source>
        <translation>Clock</translation>
    </message>
</context>
<context>
    <name>velmora::ConnectionPanel</name>
    <message>
        <source>Ustawienia komunikacji</source>
        <translation>Connection</translation>
    </message>
    <message>
        <source>Port komunikacyjny</source>
        <translation>Serial port</translation>
    </message>
    <message>
        <source>Połącz</source>
        <translation>Connect</translation>
    </message>
    <message>
        <source>Rozłącz</source>
        <translation>Disconnect</translation>
    </message>
</context>
<context>
    <name>velmora::LimitsDelegate</name>
    <message>
        <source>Poza granicami kanału: %1–%2 ms</source>
        <translation>Outside the channel&apos;s limits: %1–%2 ms</translation>
    </message>
    <message>
        <source>Poza granicami kanału: od %1 ms</source>
        <translation>Outside the channel&apos;s limits: from %1 ms</translation>
    </message>
    <message>
        <source>Poza granicami kanału: do %1 ms</source>
        <translation>Outside the channel&apos;s limits: up to %1 ms</translation>
    </message>
    <message>
        <source>Przejście: Liniowo</source>
        <translation>Transition: Linear</translation>
    </message>
    <message>
        <source>Przejście: Łagodnie</source>
        <translation>Transition: Ease</translation>
    </message>
</context>
<context>
    <name>velmora::MainWindow</name>
    <message>
        <source>&amp;Otwórz</source>
        <translation>&amp;Open</translation>
    </message>
    <message>
        <source>Zapisz &amp;Jako...</source>
        <translation>Save &amp;As...</translation>
    </message>
    <message>
        <source>Koniec</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>Cofnij</source>
        <translation>Undo</translation>
    </message>
    <message>
        <source>Ponów</source>
        <translation>Redo</translation>
    </message>
    <message>
        <source>&amp;Nowy rekord</source>
        <translation>&amp;New record</translation>
    </message>
    <message>
        <source>Wytnij</source>
        <translation>Cut</translation>
    </message>
    <message>
        <source>Kopiuj</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>Wk&amp;lej</source>
        <translation>&amp;Paste</translation>
    </message>
    <message>
        <source>Kasuj</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Kasuj wszystkie</source>
        <translation>Delete all</translation>
    </message>
    <message>
        <source>Dodaj z pliku</source>
        <translation>Add from file</translation>
    </message>
    <message>
        <source>O programie...</source>
        <translation>About...</translation>
    </message>
    <message>
        <source>Program obsługi Velmora</source>
        <translation>Velmora Control Program</translation>
    </message>
    <message>
        <source>Zapisać zmiany w sekwencji?</source>
        <translation>Save the changes to the sequence?</translation>
    </message>
    <message>
        <source>Zamknąć bez zapisywania? Usunięte rekordy przepadną.</source>
        <translation>Close without saving? The deleted records will be lost.</translation>
    </message>
    <message>
        <source>Błąd portu szeregowego</source>
        <translation>Serial port error</translation>
    </message>
    <message>
        <source>Urządzenie portu %1 (%2) zostało odłączone. Połączenie zostało zamknięte.</source>
        <translation>The device of port %1 (%2) was unplugged. The connection has been closed.</translation>
    </message>
    <message>
        <source>Ustawienia kanałów...</source>
        <translation>Channel settings...</translation>
    </message>
    <message>
        <source>Pozycja spoczynkowa</source>
        <translation>Home position</translation>
    </message>
    <message>
        <source>Importuj CSV...</source>
        <translation>Import CSV...</translation>
    </message>
    <message>
        <source>Eksportuj CSV...</source>
        <translation>Export CSV...</translation>
    </message>
    <message>
        <source>Ostatnie pliki</source>
        <translation>Recent files</translation>
    </message>
    <message>
        <source>Oś czasu</source>
        <translation>Timeline</translation>
    </message>
    <message>
        <source>Skok</source>
        <translation>Jump</translation>
    </message>
    <message>
        <source>Liniowo</source>
        <translation>Linear</translation>
    </message>
    <message>
        <source>Łagodnie</source>
        <translation>Ease</translation>
    </message>
    <message>
        <source>Wypal przejścia</source>
        <translation>Bake transitions</translation>
    </message>
    <message>
        <source>Dźwięk...</source>
        <translation>Sound...</translation>
    </message>
    <message>
        <source>Usuń dźwięk</source>
        <translation>Remove Sound</translation>
    </message>
    <message>
        <source>Generuj kanał z dźwięku...</source>
        <translation>Generate Channel from Sound...</translation>
    </message>
    <message>
        <source>Nagrywanie z podglądem</source>
        <translation>Record Along</translation>
    </message>
</context>
<context>
    <name>velmora::RecorderPanel</name>
    <message>
        <source>Rejestrator ruchów</source>
        <translation>Motion recorder</translation>
    </message>
    <message>
        <source>Opóźnienie</source>
        <translation>Delay</translation>
    </message>
    <message>
        <source>Recordy</source>
        <translation>Records</translation>
    </message>
    <message>
        <source>Nowy</source>
        <translation>New</translation>
    </message>
    <message>
        <source>Kasuj</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Kopiuj</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>Wklej</source>
        <translation>Paste</translation>
    </message>
    <message>
        <source>Wytnij</source>
        <translation>Cut</translation>
    </message>
    <message>
        <source>Pętla</source>
        <translation>Loop</translation>
    </message>
</context>
<context>
    <name>velmora::SliderPanel</name>
    <message>
        <source>Suwaki</source>
        <translation>Sliders</translation>
    </message>
</context>
<context>
    <name>velmora::SoundCommands</name>
    <message>
        <source>Nie znaleziono urządzenia dźwiękowego: pokaz gra bez dźwięku.</source>
        <translation>No sound device was found: the show plays without sound.</translation>
    </message>
    <message>
        <source>Komunikat</source>
        <translation>Message</translation>
    </message>
    <message>
        <source>Pliki dźwiękowe (*.wav *.flac *.ogg *.oga *.mp3)</source>
        <translation>Sound files (*.wav *.flac *.ogg *.oga *.mp3)</translation>
    </message>
    <message>
        <source>Odczyt pliku dźwiękowego...</source>
        <translation>Reading the sound file...</translation>
    </message>
    <message>
        <source>Plik %1 nie jest plikiem dźwiękowym, który program potrafi odczytać (WAV, FLAC, OGG/Vorbis, MP3).</source>
        <translation>The file %1 is not a sound file this program can read (WAV, FLAC, OGG/Vorbis, MP3).</translation>
    </message>
    <message>
        <source>Plik dźwiękowy %1 jest uszkodzony lub niepełny.</source>
        <translation>The sound file %1 is damaged or incomplete.</translation>
    </message>
    <message>
        <source>Plik dźwiękowy %1 nie zawiera dźwięku.</source>
        <translation>The sound file %1 holds no sound.</translation>
    </message>
    <message>
        <source>Nie można odczytać pliku dźwiękowego %1.</source>
        <translation>The sound file %1 cannot be read.</translation>
    </message>
    <message>
        <source>Błąd</source>
        <translation>Error</translation>
    </message>
</context>
<context>
    <name>velmora::TimelineView</name>
    <message>
        <source>Oś czasu</source>
        <translation>Timeline</translation>
    </message>
    <message>
        <source>Całość</source>
        <translation>Whole</translation>
    </message>
    <message>
        <source>Cała sekwencja w oknie</source>
        <translation>The whole sequence in view</translation>
    </message>
    <message>
        <source>Dźwięk</source>
        <translation>Sound</translation>
    </message>
</context>
<context>
    <name>velmora::VoiceChannelDialog</name>
    <message>
        <source>Generuj kanał z dźwięku</source>
        <translation>Generate Channel from Sound</translation>
    </message>
    <message>
        <source>Kanał</source>
        <translation>Channel</translation>
    </message>
    <message>
        <source>Impuls przy ciszy</source>
        <translation>Pulse at silence</translation>
    </message>
    <message>
        <source>Impuls przy pełnej głośności</source>
        <translation>Pulse at full loudness</translation>
    </message>
    <message>
        <source>Bramka szumów</source>
        <translation>Noise gate</translation>
    </message>
    <message>
        <source>Narastanie</source>
        <translation>Attack</translation>
    </message>
    <message>
        <source>Opadanie</source>
        <translation>Release</translation>
    </message>
    <message>
        <source>Krok</source>
        <translation>Step</translation>
    </message>
    <message>
        <source>Anuluj</source>
        <translation>Cancel</translation>
    </message>
</context>
</TS>
