#!/usr/bin/env python3
"""Writes the seed corpus of the fuzz targets (fuzz/corpus/<target>/seed-*).

Seeds are real messages in their wire or file forms. Inputs found by fuzzing
(crash-*, found-*) sit beside them and are kept as they are."""
import hashlib
import os
import struct
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")


def frame(payload: bytes) -> bytes:
    return b"MULT" + struct.pack(">I", len(payload)) + payload + b"EOM." + hashlib.md5(payload).digest()


def framed_input(stream: bytes, pieces=(), read_plain=False) -> bytes:
    mode = len(pieces) | (0x80 if read_plain else 0)
    return bytes([mode]) + bytes(pieces) + stream


def message(*strings: str) -> bytes:
    # NUL-terminated strings, an empty argument as the byte 0x7F.
    out = b""
    for s in strings:
        b = s.encode("utf-8")
        out += (b if b else b"\x7f") + b"\0"
    return out


# Added to a sender index: the datagram goes after the stream link's turn, in
# which the harness connects as the sender of a file (when the relay listens).
AFTER_LINK = 0x04


def datagrams(*records) -> bytes:
    # Each record: sender index (0, 1: clients on 127.0.0.1; 2: manager 127.0.0.2;
    # 3: an address on no list), then the datagram.
    out = b""
    for sender, data in records:
        out += bytes([sender]) + struct.pack(">H", len(data)) + data
    return out


def replies(*data) -> bytes:
    # Each datagram after its 16-bit big-endian length.
    return b"".join(struct.pack(">H", len(d)) + d for d in data)


def status_record(number: int) -> bytes:
    return message("StatusClientRecord", str(number), "NOID", "127.0.0.5(4%04d)" % number, "12", "20", "15", "NOID",
                   "0", "studio-pc", "ann")


def session_start(number: int) -> bytes:
    return message("SessionStart", "7.0.0", "1", "NOID", "5000", str(number), "NOID", "studio-pc", "ann", "0", "5000")


# The tree walk of the round-trip target: 0 opens a child, 1 closes the current
# node, 2 sets its label, 3 its value; a text is a length byte and one pick per
# character (an index into the target's palette, or ANY and three bytes of a value).
PALETTE = ["a", "Z", "0", "_", "-", ".", "/", "\\", "~", " ", "\t", "\n", "\r", '"', "{", "}", "=", "?",
           "\u00e9", "\u00fe", "\u00ff", "\u20ac", "\u0101", "\u3042", "\u00a0", "\u2028", "\u0085", "\u0081",
           "\uf000", "\uf022", "\uf041", "\uf07b", "\uf07d", "\uf081", "\uf0e9", "\ufeff", "\ufffe", "\uffff",
           "\ufffd", "\U00010022", "\U0001007b", "\U0001007d", "\U0001f600", "\U00010400", "\U0010ffff",
           0xD800, 0xDC00, 0xDBFF, 0xDFFF, 0x110000]
ANY = 0xF0


def walk_text(chars) -> bytes:
    out = bytes([len(chars)])
    for c in chars:
        if isinstance(c, int):
            out += bytes([ANY]) + c.to_bytes(3, "big")
        else:
            out += bytes([PALETTE.index(c)])
    return out


def walk(*steps) -> bytes:
    out = b""
    for step in steps:
        if step == "open":
            out += b"\0"
        elif step == "close":
            out += b"\1"
        else:
            kind, chars = step
            out += (b"\2" if kind == "label" else b"\3") + walk_text(chars)
    return out


def label(text):
    return ("label", list(text))


def value(text):
    return ("value", list(text))


# The teacher password's digest the datagram seeds set and present.
DIGEST = "0123456789abcdef0123456789abcdef"
# A classroom: the password set, two clients, the first of them the teacher.
CLASSROOM = ((2, message("SetVariableRequest", "TEACHER_PASSWORD", ":" + DIGEST)), (0, session_start(1)),
             (1, session_start(2)), (0, message("TakeTeacherRole", DIGEST)))

LOG = (b"2026-12-16 06:00:01 127.0.0.1:50000 Client joined\n"
       b"2026-12-16 06:00:31 127.0.0.1:50000 Poll answered\n")

SEEDS = {
    "framed_transfer": {
        "one-frame": framed_input(frame(b"hello")),
        "empty-payload": framed_input(frame(b"")),
        "log-transfer": framed_input(frame(LOG * 40), pieces=(0, 7)),
        "two-frames-bytewise": framed_input(frame(b"first") + frame(b"second"), pieces=(1,)),
        "frame-then-plain-bytes": framed_input(frame(b"file contents") + b"DONE", read_plain=True),
        "trailer-split": framed_input(frame(b"abcdef"), pieces=(14, 3, 200)),
        "file-list": framed_input(frame(b"score.mvt\0" + bytes(range(256)) * 20), pieces=(0, 0, 5)),
        "bad-digest": framed_input(frame(b"hello")[:-1] + b"\0" + frame(b"next")),
        "too-long": framed_input(b"MULT\xff\xff\xff\xff" + b"x" * 32),
        "bad-magic": framed_input(b"MULX" + frame(b"after")),
    },
    "datagram": {
        "join-poll-exit": datagrams((0, session_start(1)), (0, message("PollAnswer", "1")), (0, message("Exit"))),
        "status": datagrams((2, message("StatusRequest")), (0, message("StatusRequest", "1"))),
        "two-clients-list": datagrams((0, session_start(1)), (1, session_start(2)), (0, message("ListClients")),
                                      (0, message("PING")), (1, message("PING2", "x"))),
        "teacher": datagrams((2, message("SetVariableRequest", "TEACHER_PASSWORD", ":" + DIGEST)),
                             (0, session_start(1)), (1, session_start(2)),
                             (0, message("TakeTeacherRole", DIGEST)),
                             (0, message("StudentRequest", "1", "2", "1")), (0, message("NotifyClients", "hello")),
                             (0, message("ScoreName", "etude.mvt")), (0, message("ReleaseTeacherRole"))),
        "manage": datagrams((2, message("WarnClientsRequest", "closing soon", "127.0.0.1")),
                            (2, message("CloseClientsRequest", "127.0.0.1(40001)")),
                            (2, message("GetVariableRequest", "PORT")), (2, message("SetVariableRequest", "Timeout", "30")),
                            (2, message("LogMarkRequest")), (2, message("LogCommentRequest", "note")),
                            (2, message("StopServerRequest")), (2, message("StartServerRequest")),
                            (2, message("RestartStateRequest"))),
        "refused": datagrams((3, session_start(1)), (3, message("StatusRequest")), (0, b"\x7f\x7f\0"), (0, b"")),
        "quit": datagrams((0, session_start(1)), (2, message("QuitServerRequest"))),
        "relay-push": datagrams(*CLASSROOM, (0, message("SendFiles", "1", "2", "7", "1", "score.mvt", "0")),
                                (1 | AFTER_LINK, message("StreamsReady", "1")),
                                (1 | AFTER_LINK, message("StreamReceipt", "1", "1")),
                                (0 | AFTER_LINK, message("SendFiles", "2", "2", "2", "0", "0")),
                                (1 | AFTER_LINK, message("PING"))),
        "relay-pull": datagrams(*CLASSROOM, (0, message("RequestFiles", "1", "2", "5")),
                                (1, message("FileRequestAnswer", "1")),
                                (1, message("SendFiles", "1", "1", "5", "1", "part.mvt", "1")),
                                (0 | AFTER_LINK, message("StreamsReady", "1")),
                                (0 | AFTER_LINK, message("RequestFiles", "2", "2", "1", "6")),
                                (1 | AFTER_LINK, message("FileRequestAnswer", "0")),
                                (0 | AFTER_LINK, message("StopRequestedFiles"))),
        "relay-declined": datagrams(*CLASSROOM, (0, message("SendFiles", "2", "2", "1", "3", "2", "a", "b", "0")),
                                    (1 | AFTER_LINK, message("StreamsReady", "0")),
                                    (0 | AFTER_LINK, message("StreamsReady", "1"))),
        "long-datagrams": datagrams(*CLASSROOM, (0, message("NotifyClients", *(["2"] * 2040))),
                                    (1, message("NotifyClients", *(["1"] * 2500))), (2, message("StatusRequest"))),
        "selectors": datagrams((0, session_start(1)), (1, session_start(2)),
                               (2, message("CloseClientsRequest", "9" * 4000, "127.0.0.1", "127.0.0.1", "1", "x1.2.3.4y")),
                               (2, message("WarnClientsRequest", "\u202e note \x85", "2", "2"))),
        "stream-link": datagrams((2, message("OpenStreamLinkRequest")), (2, message("SendLogRequest", "5000", "1")),
                                 (2, message("CloseStreamLinkRequest")), (2, message("SetVariableRequest", "PORT", "0"))),
    },
    "status_reply": {
        "two-clients": replies(message("StatusHeader", "120", "0", "2", "", "7.1.0 build 54", "5000", "2"),
                               status_record(1), status_record(2), message("Acknowledgement")),
        "short": replies(message("StatusHeader", "120", "0", "3", "", "v", "5000", "2"), status_record(1),
                         message("Acknowledgement")),
        "ended-early": replies(message("StatusHeader", "5", "0", "1000", "", "v", "5000", "2"), status_record(1),
                               message("Acknowledgement", "301", "cut short", "1 of 1000 client records sent")),
        "before-header": replies(status_record(7), message("ClosingNotice", "323"),
                                 message("StatusHeader", "1", "0", "1", "", "v", "5000", "1"), status_record(8)),
        "odd": replies(message("StatusHeader", "x", "0", "-1", "", "", "4000", "2"), b"", b"\x7f\0\0",
                       b"StatusClientRecord\0" + b"9" * 5000, message("StatusHeader", "1", "0", "0")),
    },
    "tree_node_text": {
        "settings": b'Settings\n{\n\tPort "7312"\n\tTimeout "300"\n\tAccess\n\t{\n\t\tClient "127.0.0.1"\n\t\tManager "192.168.*.*"\n\t}\n}\n',
        "quoted": b'Window "a""b"\n{\n\tX "3"\n\tRect "0 0 640 480"\n}\n',
        "bare-list": b'R { A B { C "1" } } trailing { ignored',
        "values-only": b'"v" { B "x" "y" }',
        "utf16le": b"\xff\xfe" + 'Score "Étude"\n{\n\tTitle "ü"\n}\n'.encode("utf-16-le"),
        "utf16be": b"\xfe\xff" + 'Score "x"\n{\n\tPart "1"\n}\n'.encode("utf-16-be"),
        "unterminated": b'A {\n B "x',
    },
    "tree_node_round_trip": {
        "settings": walk(label("a_Z0"), "open", label("a"), value("0~"), "close", "open", label("Z"), "open",
                         label("a./\\_~"), value("a ?-"), "close", "close"),
        "injection": walk(label("a"), "open", label('a"{'), value('"{}" \n'), "open", label("Z"), "close", "close",
                          "open", label("Z"), value(["\U00010022", "\U0001007b", "\uf022", "\uf000", "\uf07d"]),
                          "close", "open", label(["\U0001f600", "\u3042", "\U00010400"]), "close"),
        "unlabelled": walk(label("a"), "open", label("Z"), "close", "open", value("a"), "close", "open", "open",
                           label("0"), "close", "close", "open", "close", "open", label("Z"), "close", "open",
                           "open", "close"),
        "marks": walk(label(["\u00fe", "\u00ff"]), value(["\ufeff", "\ufffe", "\uffff", "\u0081", "\u0085"]),
                      "open", label(["\u00ff", "\u00fe"]), "close"),
        "surrogates": walk(label("a"), value([0xD83D, 0xDE00, 0xD800, "a", 0xDC00, 0x110000, 0x1FFFFF]), "open",
                           label([0xD83D, 0xDE00, 0xDBFF]), value([0xDBFF, 0xDFFF]), "close"),
        "deep": walk(*(["open", label("a")] * 39), value("{"), *(["close"] * 39)),
        "shared-strings": walk(label(["\ufffd"]), value([0x1F0000]), "open", label("a"), value("a"), "close"),
    },
    "access_pattern": {
        "typical": b"127.0.0.1\n192.168.*.*\n10.0.0.5:7312\n172.16.1.*(7312)\n\n127.0.0.1:50000\n192.168.1.20\n10.0.0.5\n",
        "odd": b"*\n1.2.3.4.5\n300.1.1.1\n1.2.3.4:\n1.2.3.4(\n -1.+2.3.4\n\n 1.2.3.4\n99999999999.1\n",
        "ports": b"127.0.0.2:1\n127.0.0.3(65535)\n127.0.0.4:65536\n\n127.0.0.2:1\n127.0.0.3:65535\n",
        "widening": b"10.*.0.1\n*.1.2.3\n1.*.*.5:80\n127.0.0.1\n\n10.9.0.1\n",
    },
}


def main() -> int:
    for target, seeds in SEEDS.items():
        folder = os.path.join(ROOT, target)
        os.makedirs(folder, exist_ok=True)
        for name, data in seeds.items():
            with open(os.path.join(folder, "seed-" + name), "wb") as f:
                f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main())
