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
        <source>Oś czasu</source>
        <translation>Timeline</translation>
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
</context>
</TS>
