#!/usr/bin/env python3
"""Checks of the golden-file runner itself: the expectation format, the
argument files, the listing of files a run leaves behind and the behaviours
of the stand-in gcc."""

import importlib.util
import os
import tempfile
import unittest
from pathlib import Path

spec = importlib.util.spec_from_file_location("golden_run", Path(__file__).with_name("run.py"))
run = importlib.util.module_from_spec(spec)
spec.loader.exec_module(run)


class ExpectationFormatTest(unittest.TestCase):
    def round_trip(self, sections):
        text = run.render_expectation(sections)
        self.assertEqual(run.parse_expectation(text), sections, text)

    def test_texts_survive_rendering_and_parsing_byte_for_byte(self):
        self.round_trip({"exit": "1", "stdout": "one\n\ntwo\n"})
        self.round_trip({"exit": "0", "stderr": "no line feed at the end"})
        self.round_trip({"exit": "0", "stdout": "\n"})
        self.round_trip({"exit": "0", "stdout": "== stdout\n\\ back\n==\n"})
        self.round_trip({"exit": "0", "stdout": "cr\r\nhigh \xe9\xff\x00\n"})
        self.round_trip({"exit": "signal 9", "run exit": "1", "run stderr": "x"})

    def test_header_marks_a_text_without_final_line_feed(self):
        self.assertEqual(
            run.render_expectation({"exit": "0", "stdout": "a\nb"}),
            "== exit 0\n== stdout (no final line feed)\na\nb\n",
        )

    def test_lines_that_look_like_headers_are_escaped(self):
        self.assertEqual(
            run.render_expectation({"stdout": "== exit 1\n\\x\n"}),
            "== stdout\n\\== exit 1\n\\\\x\n",
        )

    def test_missing_exit_and_empty_sections_mean_the_defaults(self):
        parsed = run.normalise(run.parse_expectation("== stdout\n== files\nprog\n"))
        self.assertEqual(parsed, {"exit": "0", "files": "prog\n"})

    def test_malformed_expectations_are_refused(self):
        for text in (
            "stray text\n== exit 0\n",
            "== exit 0\n== stdin\n",
            "== stdout\na\n== stdout\nb\n",
            "== exit 1\nextra\n",
        ):
            with self.assertRaises(run.CaseError, msg=text):
                run.parse_expectation(text)


class ArgsFileTest(unittest.TestCase):
    def test_one_argument_per_line_and_empty_file_gives_none(self):
        self.assertEqual(run.parse_args_file(""), [])
        self.assertEqual(run.parse_args_file("\n"), [""])
        self.assertEqual(run.parse_args_file("-o\n\nx.kog\n"), ["-o", "", "x.kog"])
        self.assertEqual(run.parse_args_file("a b"), ["a b"])


class FilesListingTest(unittest.TestCase):
    def test_lists_new_entries_and_changed_or_removed_inputs(self):
        with tempfile.TemporaryDirectory() as folder:
            root = Path(folder)
            (root / "kept.kog").write_text("x")
            (root / "changed.kog").write_text("x")
            (root / "removed.kog").write_text("x")
            before = run.snapshot(root)
            (root / "changed.kog").write_text("y")
            (root / "removed.kog").unlink()
            (root / "build").mkdir()
            (root / "build" / "app").write_text("")
            os.chmod(root / "build" / "app", 0o755)
            (root / "link").symlink_to("kept.kog")
            after = run.snapshot(root)
            self.assertEqual(
                run.describe_files(before, after),
                "build/\nbuild/app\nchanged.kog (changed)\nlink -> kept.kog\n"
                "removed.kog (removed)\n",
            )
            self.assertEqual(run.new_executables(before, after), ["build/app"])

    def test_file_names_come_out_as_exact_bytes(self):
        with tempfile.TemporaryDirectory() as folder:
            before = run.snapshot(folder)
            open(os.path.join(os.fsencode(folder), b"caf\xc3\xa9\xff"), "wb").close()
            listing = run.describe_files(before, run.snapshot(folder))
            self.assertEqual(listing.encode("latin-1"), b"caf\xc3\xa9\xff\n")


class GccBehaviourTest(unittest.TestCase):
    def behaviour(self, content):
        with tempfile.TemporaryDirectory() as folder:
            Path(folder, "c.gcc").write_bytes(content)
            return run.gcc_mode(run.Case(folder, "c"))

    def test_first_line_is_the_behaviour_and_the_rest_are_shell_lines(self):
        self.assertEqual(self.behaviour(b"record 3\n"), ("record", 3, b""))
        self.assertEqual(self.behaviour(b"kill"), ("kill", 0, b""))
        self.assertEqual(self.behaviour(b""), ("real", 0, b""))
        self.assertEqual(
            self.behaviour(b'record 0\nrm "$1"\nmkdir "$1"\n'),
            ("record", 0, b'rm "$1"\nmkdir "$1"\n'),
        )

    def test_unknown_behaviour_is_refused(self):
        for content in (b"record\n", b"record 0 1\n", b"compile\n"):
            with self.subTest(content=content), self.assertRaises(run.CaseError):
                self.behaviour(content)


if __name__ == "__main__":
    unittest.main()
