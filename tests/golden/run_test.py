#!/usr/bin/env python3
"""Checks of the golden-file runner itself: the case format, the argument
sections, the listing of files a run leaves behind and the behaviours of the
stand-in gcc."""

import os
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1]))

from golden import case_file, fake_gcc, runner  # noqa: E402


class ExpectationFormatTest(unittest.TestCase):
    def round_trip(self, sections):
        text = case_file.render_expectation(sections)
        self.assertEqual(case_file.parse_expectation(text), sections, text)

    def test_texts_survive_rendering_and_parsing_byte_for_byte(self):
        self.round_trip({"exit": "1", "stdout": "one\n\ntwo\n"})
        self.round_trip({"exit": "0", "stderr": "no line feed at the end"})
        self.round_trip({"exit": "0", "stdout": "\n"})
        self.round_trip({"exit": "0", "stdout": "== stdout\n\\ back\n==\n"})
        self.round_trip({"exit": "0", "stdout": "cr\r\nhigh \xe9\xff\x00\n"})
        self.round_trip({"exit": "signal 9", "run exit": "1", "run stderr": "x"})

    def test_header_marks_a_text_without_final_line_feed(self):
        self.assertEqual(
            case_file.render_expectation({"exit": "0", "stdout": "a\nb"}),
            "== exit 0\n== stdout (no final line feed)\na\nb\n",
        )

    def test_lines_that_look_like_headers_are_escaped(self):
        self.assertEqual(
            case_file.render_expectation({"stdout": "== exit 1\n\\x\n"}),
            "== stdout\n\\== exit 1\n\\\\x\n",
        )

    def test_missing_exit_and_empty_sections_mean_the_defaults(self):
        parsed = case_file.normalise(case_file.parse_expectation("== stdout\n== files\nprog\n"))
        self.assertEqual(parsed, {"exit": "0", "files": "prog\n"})

    def test_malformed_expectations_are_refused(self):
        for text in (
            "stray text\n== exit 0\n",
            "== exit 0\n== stdin\n",
            "== stdout\na\n== stdout\nb\n",
            "== exit 1\nextra\n",
        ):
            with self.assertRaises(case_file.CaseError, msg=text):
                case_file.parse_expectation(text)


class ArgsSectionTest(unittest.TestCase):
    def test_one_argument_per_line_and_empty_text_gives_none(self):
        self.assertEqual(case_file.parse_args(""), [])
        self.assertEqual(case_file.parse_args("\n"), [""])
        self.assertEqual(case_file.parse_args("-o\n\nx.kog\n"), ["-o", "", "x.kog"])
        self.assertEqual(case_file.parse_args("a b"), ["a b"])


class FilesListingTest(unittest.TestCase):
    def test_lists_new_entries_and_changed_or_removed_inputs(self):
        with tempfile.TemporaryDirectory() as folder:
            root = Path(folder)
            (root / "kept.kog").write_text("x")
            (root / "changed.kog").write_text("x")
            (root / "removed.kog").write_text("x")
            before = runner.snapshot(root)
            (root / "changed.kog").write_text("y")
            (root / "removed.kog").unlink()
            (root / "build").mkdir()
            (root / "build" / "app").write_text("")
            os.chmod(root / "build" / "app", 0o755)
            (root / "link").symlink_to("kept.kog")
            after = runner.snapshot(root)
            self.assertEqual(
                runner.describe_files(before, after),
                "build/\nbuild/app\nchanged.kog (changed)\nlink -> kept.kog\n"
                "removed.kog (removed)\n",
            )
            self.assertEqual(runner.new_executables(before, after), ["build/app"])

    def test_file_names_come_out_as_exact_bytes(self):
        with tempfile.TemporaryDirectory() as folder:
            before = runner.snapshot(folder)
            open(os.path.join(os.fsencode(folder), b"caf\xc3\xa9\xff"), "wb").close()
            listing = runner.describe_files(before, runner.snapshot(folder))
            self.assertEqual(listing.encode("latin-1"), b"caf\xc3\xa9\xff\n")


class CaseFileTest(unittest.TestCase):
    def test_inputs_and_expectation_survive_rendering_and_parsing(self):
        inputs = {"args": "", "gcc": "record 0\nrm \"$1\"\n", "source": "state main {}",
                  "stdin": "== 1\n\\2\n"}
        expectation = {"exit": "1", "stderr": "x\n"}
        text = case_file.render_case(inputs, expectation)
        self.assertEqual(case_file.parse_case(text), (inputs, expectation), text)

    def test_an_empty_input_section_counts_and_a_missing_one_does_not(self):
        inputs, expectation = case_file.parse_case("== args\n== source\n")
        self.assertEqual(inputs, {"args": "", "source": ""})
        self.assertIsNone(expectation)
        self.assertEqual(case_file.render_inputs({"args": "", "setup": None}), "== args\n")

    def test_inputs_after_the_expectation_are_refused(self):
        with self.assertRaises(case_file.CaseError):
            case_file.parse_case("== exit 0\n== source\nx\n")


class FakeGccTest(unittest.TestCase):
    def behaviour(self, text):
        return fake_gcc.behaviour_of(text)

    def test_first_line_is_the_behaviour_and_the_rest_are_shell_lines(self):
        self.assertEqual(self.behaviour("record 3\n"), ("record", 3, b""))
        self.assertEqual(self.behaviour("kill"), ("kill", 0, b""))
        self.assertEqual(self.behaviour(""), ("real", 0, b""))
        self.assertEqual(self.behaviour(None), ("real", 0, b""))
        self.assertEqual(
            self.behaviour('record 0\nrm "$1"\nmkdir "$1"\n'),
            ("record", 0, b'rm "$1"\nmkdir "$1"\n'),
        )

    def test_unknown_behaviour_is_refused(self):
        for text in ("record\n", "record 0 1\n", "compile\n"):
            with self.subTest(text=text), self.assertRaises(ValueError):
                self.behaviour(text)

    def test_installed_stand_in_records_runs_its_lines_and_exits_as_told(self):
        with tempfile.TemporaryDirectory() as folder:
            root = Path(folder)
            (root / "record").mkdir()
            path, variables = fake_gcc.install(root, "record", 3, b'touch "$1.seen"\n',
                                               os.environ["PATH"], None)
            done = subprocess.run(["gcc", "p.c", "-o", "p"], cwd=folder,
                                  env=dict(os.environ, PATH=path, **variables))
            self.assertEqual(done.returncode, 3)
            self.assertEqual((root / "record" / "argv").read_bytes(), b"p.c\n-o\np\n")
            self.assertTrue((root / "p.c.seen").exists())

    def test_missing_gcc_is_an_empty_folder(self):
        with tempfile.TemporaryDirectory() as folder:
            path, variables = fake_gcc.install(Path(folder), "missing", 0, b"", "/usr/bin", None)
            self.assertEqual(os.listdir(path), [])
            self.assertEqual(variables, {})


if __name__ == "__main__":
    unittest.main()
