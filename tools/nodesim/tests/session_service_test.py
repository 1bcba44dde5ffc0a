#!/usr/bin/python3
"""nodesim's session service checked with an independent RFC 1002 client
(impacket's NetBIOS session classes): calls, refusals, the password
exchange, the screen stream and the closing of a malformed session.

usage: session_service_test.py <nodesim binary>
"""
import binascii
import os
import socket
import struct
import subprocess
import sys
import tempfile
import time
import unittest

from impacket.nmb import NetBIOSError, NetBIOSTCPSession, NetBIOSTimeout

NODESIM = sys.argv.pop(1) if len(sys.argv) > 1 else "nodesim"
BLANK_TYPE = 0x20  # our 16th name byte is a blank, which is impacket's "server" type


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def password_hash(text):
    # CRC-32 table walk from 0 with no final complement over the upper-cased text.
    return ~binascii.crc32(text.upper().encode("ascii"), 0xFFFFFFFF) & 0xFFFFFFFF


class NodeSimTest(unittest.TestCase):
    def start(self, *extra, node=7):
        self.dir = tempfile.TemporaryDirectory()
        self.log = os.path.join(self.dir.name, "log")
        pw = os.path.join(self.dir.name, "pw")
        with open(pw, "w") as f:
            f.write("Secret\n")
        self.port = free_port()
        args = [NODESIM, "--node", str(node), "--listen", "127.0.0.1:%d" % self.port, "--log", self.log]
        args += [pw if a == "@pw" else a for a in extra]
        self.proc = subprocess.Popen(args)
        self.addCleanup(self.stop)
        for _ in range(200):
            try:
                socket.create_connection(("127.0.0.1", self.port)).close()
                return
            except OSError:
                time.sleep(0.02)
        self.fail("nodesim did not listen")

    def stop(self):
        self.proc.terminate()
        self.proc.wait()
        self.dir.cleanup()

    def call(self, called, calling):
        # impacket only sends the SESSION REQUEST for port 139; hand it a
        # socket connected to our port instead.
        sock = socket.create_connection(("127.0.0.1", self.port))
        return NetBIOSTCPSession(calling, called, "127.0.0.1", remote_type=BLANK_TYPE,
                                 local_type=BLANK_TYPE, sess_port=139, sock=sock, timeout=5)

    def log_lines(self):
        time.sleep(0.1)
        with open(self.log) as f:
            return f.read().splitlines()

    def ask(self, s, data):
        s.send_packet(data)
        return s.recv_packet(5).get_trailer()

    def test_call_without_password_and_screen_stream(self):
        self.start()
        cmd = self.call("SNOOPERCH17", "MANAGERCH1")
        self.assertEqual(self.ask(cmd, b"\x05"), b"\x00")
        scr = self.call("SNOOPERCH07", "MANAGERCH0")
        state = scr.recv_packet(5).get_trailer()
        self.assertEqual(len(state), 7)
        self.assertEqual(state[6], 24)
        screen = scr.recv_packet(5).get_trailer()
        self.assertEqual(len(screen), 25 * 160)
        self.assertIn(b"V\x1fa\x1fn\x1ft\x1fo\x1fr\x1fi\x1fx\x1f", screen)
        cmd.send_packet(b"\x01\x61\x1e")
        cmd.send_packet(b"\x02\x04\x00")
        cmd.send_packet(b"\x03\x00\x00")
        cmd.get_socket().close()
        time.sleep(0.2)
        self.assertEqual(self.log_lines(), ["CALL", "CALL", "KEY 1E61", "SHIFT 0004", "BREAK", "CLOSED", "CLOSED"])

    def test_fifty_rows(self):
        self.start("--rows", "50")
        cmd = self.call("SNOOPERCH17", "MANAGERCH1")
        self.ask(cmd, b"\x05")
        scr = self.call("SNOOPERCH07", "MANAGERCH0")
        self.assertEqual(scr.recv_packet(5).get_trailer()[6], 49)
        self.assertEqual(len(scr.recv_packet(5).get_trailer()), 50 * 160)

    def test_password_right_and_wrong(self):
        self.start("--password-file", "@pw")
        cmd = self.call("SNOOPERCH17", "MANAGERCH1")
        self.assertEqual(self.ask(cmd, b"\x05"), b"\x01")
        self.assertEqual(self.ask(cmd, b"\x06" + struct.pack("<I", password_hash("wrong"))), b"\x00")
        self.assertEqual(self.ask(cmd, b"\x06" + struct.pack("<I", password_hash("secret"))), b"\x01")
        self.assertEqual(self.log_lines()[1:], ["HASH wrong", "HASH ok"])

    def test_three_wrong_hashes_lock_calls_out(self):
        self.start("--password-file", "@pw")
        cmd = self.call("SNOOPERCH17", "MANAGERCH1")
        self.ask(cmd, b"\x05")
        for _ in range(3):
            self.assertEqual(self.ask(cmd, b"\x06\x00\x00\x00\x00"), b"\x00")
        cmd.get_socket().close()
        time.sleep(0.2)
        with self.assertRaises(NetBIOSError):
            self.call("SNOOPERCH17", "MANAGERCH1")

    def test_refusals(self):
        self.start()
        for called, calling in [("SNOOPERCH18", "MANAGERCH1"),   # another node
                                ("SNOOPERCH17", "MANAGERCH0"),   # wrong caller
                                ("SNOOPERCH07", "MANAGERCH0"),   # screen before command
                                ("SMBSERVER", "MANAGERCH1")]:
            with self.subTest(called=called, calling=calling):
                with self.assertRaises(NetBIOSError):
                    self.call(called, calling)
        cmd = self.call("SNOOPERCH17", "MANAGERCH1")
        with self.assertRaises(NetBIOSError):  # one manager at a time
            self.call("SNOOPERCH17", "MANAGERCH1")
        del cmd

    def test_malformed_and_oversized_messages_close_the_session(self):
        self.start()
        for payload in [b"\x07", b"\x05" * 40, b"\x01\x61"]:
            with self.subTest(payload=payload):
                cmd = self.call("SNOOPERCH17", "MANAGERCH1")
                cmd.send_packet(payload)
                with self.assertRaises((NetBIOSError, NetBIOSTimeout)):
                    cmd.recv_packet(5)
                cmd.get_socket().close()
                time.sleep(0.1)

    def test_reboot_close_and_ignore(self):
        for mode, closes in [("close", True), ("ignore", False)]:
            with self.subTest(mode=mode):
                self.start("--reboot", mode)
                cmd = self.call("SNOOPERCH17", "MANAGERCH1")
                self.ask(cmd, b"\x05")
                cmd.send_packet(b"\x04")
                if closes:
                    with self.assertRaises(NetBIOSError):
                        cmd.recv_packet(2)
                else:
                    with self.assertRaises(NetBIOSTimeout):
                        cmd.recv_packet(1)
                self.assertIn("REBOOT", self.log_lines())
                self.stop()
                self.doCleanups()


if __name__ == "__main__":
    unittest.main()
