#!/usr/bin/env python3
"""The layer check over small source trees made for each case."""

import sys
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from check_layers import check  # noqa: E402

TABLE = """\
low:
high: low
high/part: low high
high/entry: low high high/part
"""


def faults_of(files, table=TABLE):
    with tempfile.TemporaryDirectory() as folder:
        root = Path(folder) / "src"
        for path, text in files.items():
            (root / path).parent.mkdir(parents=True, exist_ok=True)
            (root / path).write_text(text)
        (Path(folder) / "layers.txt").write_text(table)
        faults = check(root, Path(folder) / "layers.txt")
        return [fault.replace(str(Path(folder)) + "/", "") for fault in faults]


class LayerCheck(unittest.TestCase):
    def test_cases(self):
        rows = [
            ("downward include", {"high/a.cpp": '#include "low/b.hpp"\n'}, []),
            ("same layer", {"low/a.cpp": '#include "low/b.hpp"\n'}, []),
            ("upward include in a header",
             {"low/a.hpp": '#pragma once\n\n#include "high/b.hpp"\n'},
             ["low/a.hpp:3: low may not include high (high/b.hpp)"]),
            ("system headers are not layers", {"low/a.cpp": "#include <vector>\n"}, []),
            ("the longest layer name wins",
             {"high/part/a.cpp": '#include "high/b.hpp"\n',
              "high/b.cpp": '#include "high/part/a.hpp"\n'},
             ["high/b.cpp:1: high may not include high/part (high/part/a.hpp)"]),
            ("a part named by a file stem",
             {"high/entry_linux.cpp": '#include "high/part/a.hpp"\n'}, []),
            ("a name is not a prefix of a longer word",
             {"high/entryway.cpp": '#include "high/part/a.hpp"\n'},
             ["high/entryway.cpp:1: high may not include high/part (high/part/a.hpp)"]),
            ("a folder without a row", {"other/a.cpp": ""},
             ["other/a.cpp: in no layer of the table"]),
            ("an include from no layer", {"low/a.cpp": '#include "other/b.hpp"\n'},
             ["low/a.cpp:1: includes other/b.hpp, which is in no layer"]),
        ]
        for name, files, expected in rows:
            with self.subTest(name):
                self.assertEqual(faults_of(files), expected)

    def test_a_known_exception_allows_its_file_only(self):
        table = TABLE + "low/a.hpp: high\n"
        files = {"low/a.hpp": '#include "high/b.hpp"\n', "low/c.hpp": '#include "high/b.hpp"\n'}
        self.assertEqual(faults_of(files, table),
                         ["low/c.hpp:1: low may not include high (high/b.hpp)"])

    def test_an_unused_exception_fails(self):
        table = TABLE + "low/a.hpp: high\n"
        self.assertEqual(faults_of({"low/a.hpp": ""}, table),
                         ["layers.txt: the exception low/a.hpp: high is no longer needed"])

    def test_a_row_must_name_known_layers(self):
        with self.assertRaises(SystemExit):
            faults_of({}, TABLE + "top: nowhere\n")


if __name__ == "__main__":
    unittest.main()
