<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>IDS_WELCOME</name>
    <message>
        <source>Welcome to %app</source>
        <translation>Willkommen bei %app</translation>
    </message>
</context>
<context>
    <name>IDS_OPEN</name>
    <message>
        <source>Open</source>
        <translation>Öffnen</translation>
    </message>
</context>
<context>
    <name>IDS_CLOSE</name>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
</context>
<context>
    <name>ID_FILE_EXIT</name>
    <message>
        <source>E&amp;xit %app</source>
        <translation>%app b&amp;eenden</translation>
    </message>
</context>
</TS>
