#!/usr/bin/env python3
"""The class report page (dodar --test --format=html), read back as a tree.

    class_report_test.py --dodar build/dodar

A small class is checked in a temporary folder: two copies of a model
solution, a program that fails two cases and two more that fail them alike
(one of them under a file name made of markup, a control character and a
byte that is not UTF-8, one too long for a link), one whose text is not
UTF-8, one that does not compile, and one that is a symbolic link. The page
must show every name as text, run only its own script, count what the text
report counts, group the programs that behave alike, and link each failure
to the playground with exactly that program and that world.
"""

import argparse
import base64
import hashlib
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
from html.parser import HTMLParser
from pathlib import Path
from urllib.parse import parse_qs, quote

REPO = Path(__file__).resolve().parents[2]
EXAMPLES = REPO / "examples"
PLAYGROUND = "file:///opt/class/zevarev-playground.html"
HOSTILE = b'<img src=x onerror=alert(1)>\x1b\xff&"\'.kog'
# As the page shows it: the control character as "?", the stray byte as U+FFFD.
HOSTILE_SHOWN = '<img src=x onerror=alert(1)>?\ufffd&"\'.kog'
DODAR = None


class Element:
    def __init__(self, tag, attrs, parent):
        self.tag, self.attrs, self.parent, self.children = tag, dict(attrs), parent, []

    def text(self):
        return "".join(c if isinstance(c, str) else c.text() for c in self.children)

    def all(self, tag=None, cls=None):
        for child in self.children:
            if isinstance(child, Element):
                if (tag is None or child.tag == tag) and (cls is None or cls in child.attrs.get("class", "").split()):
                    yield child
                yield from child.all(tag, cls)

    def first(self, tag=None, cls=None):
        return next(self.all(tag, cls), None)


class TreeBuilder(HTMLParser):
    VOID = {"meta", "wbr", "br", "img", "input", "link"}

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.root = self.open = Element("#document", [], None)
        self.raw_script = []

    def handle_starttag(self, tag, attrs):
        element = Element(tag, attrs, self.open)
        self.open.children.append(element)
        if tag not in self.VOID:
            self.open = element

    def handle_endtag(self, tag):
        node = self.open
        while node is not None and node.tag != tag:
            node = node.parent
        if node is not None:
            self.open = node.parent

    def handle_data(self, data):
        self.open.children.append(data)
        if self.open.tag == "script":
            self.raw_script.append(data)


def page_of(html_bytes):
    builder = TreeBuilder()
    builder.feed(html_bytes.decode("utf-8"))
    builder.close()
    return builder


def unbase64url(text):
    return base64.urlsafe_b64decode(text + "=" * (-len(text) % 4))


def dodar(*args, cwd):
    return subprocess.run([DODAR, *args], cwd=cwd, capture_output=True)


class ClassReportTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = Path(tempfile.mkdtemp(prefix="dodar-class-report-"))
        work = cls.work
        programs = work / "programs"
        programs.mkdir()
        model = (EXAMPLES / "shift_right.kog").read_bytes()
        hello = (EXAMPLES / "hello.kog").read_bytes()
        (work / "model.kog").write_bytes(model)
        (work / "cases.txt").write_bytes(b"prove: 2\nmodel: model.kog\n\n" + (EXAMPLES / "shift_right.cases").read_bytes())
        files = {
            "good_a.kog": model,
            "good_b.kog": model,
            "hello.kog": hello,
            os.fsdecode(HOSTILE): hello,
            "huge.kog": b"//" + b"x" * 40000 + b"\n" + hello,
            "latin.kog": b"// caf\xe9\nstate main { return true; }\n",
            "broken.kog": b"state main { call nothing_of_that_name; }\n",
        }
        for name, text in files.items():
            (programs / name).write_bytes(text)
        (work / "elsewhere.kog").write_bytes(hello)
        os.symlink("../elsewhere.kog", programs / "linked.kog")
        cls.names = sorted(os.listdir(programs))
        cls.files = [os.path.join("programs", name) for name in cls.names]
        cls.run_html = lambda self, *extra: dodar("--test", "cases.txt", "--format=html", *extra, *self.files, cwd=work)
        done = cls.run_html(cls, f"--playground={PLAYGROUND}#an old fragment")
        cls.status, cls.html = done.returncode, done.stdout
        cls.page = page_of(done.stdout)
        cls.text_report = dodar("--test", "cases.txt", *cls.files, cwd=work).stdout.decode("utf-8", "replace")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work)

    def shown(self, name):
        return name.replace("\x1b", "?").encode("utf-8", "surrogateescape").decode("utf-8", "replace")

    def test_student_names_stay_text_and_only_the_page_script_runs(self):
        self.assertEqual(self.status, 1)
        root = self.page.root
        self.assertIsNone(root.first("img"))
        names = [a.text() for a in root.all("a", "name")]
        self.assertIn(HOSTILE_SHOWN, names)
        self.assertNotIn(b"\x1b", self.html)
        self.assertEqual(len(list(root.all("script"))), 1)
        policy = next(m for m in root.all("meta") if m.attrs.get("http-equiv") == "Content-Security-Policy")
        allowed = re.search(r"script-src '(sha256-[^']+)'", policy.attrs["content"]).group(1)
        script = "".join(self.page.raw_script).encode()
        self.assertEqual(allowed, "sha256-" + base64.b64encode(hashlib.sha256(script).digest()).decode(),
                         "the script's hash in the page's policy is not the script's")
        self.assertIn("default-src 'none'", policy.attrs["content"])

    def summary(self):
        """The text report's grade sheet: {program: [verdict, ...]}."""
        lines = self.text_report.split("Summary (tab-separated, for a grade sheet)\n")[1].splitlines()
        header = lines[0].split("\t")
        # program, points, cases passed, then a verdict a case.
        return header[3:], {row.split("\t")[0]: row.split("\t")[3:] for row in lines[1:]}

    def test_pass_rates_and_points_are_the_text_reports(self):
        columns, sheet = self.summary()
        cases, programs = list(self.page.root.all("table"))[:2]
        rows = {r.first("th").text(): [td.text() for td in r.all("td")] for r in cases.first("tbody").all("tr")}
        for index, name in enumerate(columns[:-1]):
            passing = sum(verdicts[index] == "passed" for verdicts in sheet.values())
            self.assertEqual(rows[name][1], f"{passing} of {len(sheet)}", name)
        proof = cases.first("tfoot").first("tr")
        proved = sum(verdicts[-1] == "proved" for verdicts in sheet.values())
        self.assertEqual([td.text() for td in proof.all("td")][1], f"{proved} of {len(sheet)}")
        shown = {r.first("a").text(): [td.text() for td in r.all("td")] for r in programs.first("tbody").all("tr")}
        self.assertEqual(len(shown), len(self.files))
        for file, verdicts in sheet.items():
            passed = verdicts[:-1].count("passed")
            row = shown[self.shown(file.removeprefix("programs/"))]
            self.assertEqual(row[0], f"{passed} of {len(columns) - 1}", file)
            self.assertEqual(row[1], "does not compile" if verdicts[0] == "compile" else f"{passed} of {len(columns) - 1}")

    def test_programs_that_behave_alike_are_one_group(self):
        groups = [sorted(s.text() for s in g.first("ul", "programs").all("span", "name"))
                  for g in self.page.root.all("article", "group")]
        self.assertEqual(groups, [
            ["good_a.kog", "good_b.kog"],
            sorted([HOSTILE_SHOWN, "hello.kog", "huge.kog"]),
            ["latin.kog"],
            ["broken.kog", "linked.kog"],
        ])
        last = list(self.page.root.all("article", "group"))[-1]
        self.assertIn("is a symbolic link", last.text())
        self.assertIn("nothing_of_that_name", last.text())

    def failures(self):
        """(program's name as shown, failure's case or proof, link or None, its item) for every failure."""
        for item in self.page.root.all("li"):
            if item.attrs.get("id", "").startswith("p"):
                name = item.first("span", "name").text()
                for failure in item.all("li"):
                    link = failure.first("a", "open")
                    case = failure.first("span", "case")
                    if case is not None:
                        yield name, case.text(), link.attrs["href"] if link else None, failure

    def test_each_link_opens_its_program_on_its_world(self):
        linked = proofs = 0
        for name, case, href, item in self.failures():
            if href is None:
                continue
            linked += 1
            base, fragment = href.split("#", 1)
            self.assertEqual(base, PLAYGROUND)
            fields = parse_qs(fragment, keep_blank_values=True, strict_parsing=True)
            self.assertEqual(sorted(fields), ["name", "program", "worlds"])
            file = self.files[[self.shown(n) for n in self.names].index(name)]
            self.assertEqual(fields["name"][0], self.shown(os.path.basename(file)))
            self.assertEqual(unbase64url(fields["program"][0]), (self.work / file).read_bytes())
            if case.startswith("proof on "):
                proofs += 1
                world = item.first("code").text()
                self.assertEqual(unbase64url(fields["worlds"][0]).decode(), f"1\n{world}\n")
            else:
                expected = dodar("--test", "cases.txt", "--world", case, cwd=self.work).stdout
                self.assertEqual(unbase64url(fields["worlds"][0]), expected, case)
        # Two cases and the proof of hello.kog and of its copy under the
        # hostile name; the other failures have no link.
        self.assertEqual((linked, proofs), (6, 2))

    def test_failures_without_a_link_say_why(self):
        reasons = {name: item.first("span", "no-link").text() for name, _, href, item in self.failures() if href is None}
        self.assertEqual(sorted(reasons), ["huge.kog", "latin.kog"])
        self.assertIn("would make a link of", reasons["huge.kog"])
        self.assertIn("not UTF-8", reasons["latin.kog"])

    def test_followed_link_is_read_again_for_its_links(self):
        page = page_of(self.run_html("--follow-links", f"--playground={PLAYGROUND}").stdout)
        item = next(li for li in page.root.all("li") if li.first("span", "name") is not None
                    and li.first("span", "name").text() == "linked.kog")
        link = item.first("a", "open")
        self.assertIsNotNone(link, item.text())
        program = parse_qs(link.attrs["href"].split("#", 1)[1])["program"][0]
        self.assertEqual(unbase64url(program), (self.work / "elsewhere.kog").read_bytes())

    def test_default_page_is_the_one_installed_beside_dodar(self):
        prefix = self.work / "a prefix#1"
        (prefix / "bin").mkdir(parents=True)
        shutil.copy(DODAR, prefix / "bin" / "dodar")
        installed = prefix / "share" / "dodar" / "zevarev-playground.html"
        for present in (False, True):
            if present:
                installed.parent.mkdir(parents=True)
                installed.write_text("<!DOCTYPE html>\n")
            done = subprocess.run([str(prefix / "bin" / "dodar"), "--test", "cases.txt", "--format=html", *self.files],
                                  cwd=self.work, capture_output=True)
            page = page_of(done.stdout)
            href = next(page.root.all("a", "open")).attrs["href"]
            self.assertEqual(href.split("#", 1)[0], "file://" + quote(str(installed.resolve())))
            note = page.root.first("p", "note")
            if present:
                self.assertIsNone(note)
            else:
                self.assertIn(str(installed.resolve()), note.text())

    def test_playground_option_belongs_to_the_page(self):
        refused = dodar("--test", "cases.txt", f"--playground={PLAYGROUND}", *self.files, cwd=self.work)
        self.assertEqual(refused.returncode, 1)
        self.assertTrue(refused.stdout.startswith(b"Usage: dodar"), refused.stdout[:200])


def main():
    global DODAR
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--dodar", required=True, help="the dodar executable to test")
    args, rest = parser.parse_known_args()
    DODAR = os.path.abspath(args.dodar)
    unittest.main(argv=[sys.argv[0], *rest], verbosity=1)


if __name__ == "__main__":
    main()
