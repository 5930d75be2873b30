"""What the module's tests share: a scratch folder, tovrmlx3d run as the C++
suite runs it, and a reader of its classic-encoding output."""

from __future__ import annotations

import os
import re
import shutil
import subprocess
import tempfile
from dataclasses import dataclass, field

import pytest


@dataclass
class Converted:
    exit_status: int
    output: str
    errors: str  # tovrmlx3d's warnings ("tovrmlx3d: Warning: ...") and failures

    @property
    def warnings(self) -> list[str]:
        return [line for line in self.errors.splitlines() if line.strip()]


def convert_with_tovrmlx3d(path) -> Converted:
    """Converts a .wrl, .x3dv or .x3d file (gzipped or not) to the classic
    encoding with tovrmlx3d from PATH, with a HOME of its own, as
    tests/independent does for the C++ suite."""
    tool = shutil.which("tovrmlx3d")
    if tool is None:
        pytest.fail("tovrmlx3d is missing: scripts/install-deps.sh installs view3dscene, which has it")
    with tempfile.TemporaryDirectory(prefix="kelvrml-indep-") as home:
        env = {k: v for k, v in os.environ.items() if k not in ("XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME")}
        env.update(HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"))
        run = subprocess.run([tool, os.path.abspath(path), "--encoding", "classic"], env=env,
                             stdin=subprocess.DEVNULL, capture_output=True, timeout=300)
    return Converted(run.returncode, run.stdout.decode("utf-8", "replace"), run.stderr.decode("utf-8", "replace"))


# --- Classic encoding, read back --------------------------------------------------

_TOKEN = re.compile(r'"(?:[^"\\]|\\.)*"|[{}\[\]]|[^\s,{}\[\]"#]+|#[^\n]*')


@dataclass
class VrmlNode:
    type: str
    def_name: str | None = None
    fields: dict = field(default_factory=dict)

    def find_all(self, node_type: str, seen: set | None = None) -> list["VrmlNode"]:
        """Nodes of the type here and below; a node reached again through USE
        counts once."""
        seen = set() if seen is None else seen
        if id(self) in seen:
            return []
        seen.add(id(self))
        found = [self] if self.type == node_type else []
        for value in self.fields.values():
            for item in value if isinstance(value, list) else [value]:
                if isinstance(item, VrmlNode):
                    found += item.find_all(node_type, seen)
        return found


class _Reader:
    def __init__(self, text: str):
        self.tokens = [t for t in _TOKEN.findall(text) if not t.startswith("#")]
        self.at = 0
        self.defined: dict[str, VrmlNode] = {}

    def peek(self, ahead=0):
        return self.tokens[self.at + ahead] if self.at + ahead < len(self.tokens) else None

    def take(self):
        self.at += 1
        return self.tokens[self.at - 1]

    def starts_node(self) -> bool:
        token = self.peek()
        return token in ("DEF", "USE", "NULL") or (token is not None and token[0].isalpha()
                                                   and token not in ("TRUE", "FALSE") and self.peek(1) == "{")

    def node(self) -> VrmlNode | None:
        token = self.take()
        if token == "NULL":
            return None
        if token == "USE":
            return self.defined[self.take()]
        name = None
        if token == "DEF":
            name = self.take()
            token = self.take()
        node = VrmlNode(token, name)
        if name:
            self.defined[name] = node
        assert self.take() == "{"
        while self.peek() != "}":
            field_name = self.take()
            if field_name in ("ROUTE", "PROTO", "EXTERNPROTO"):
                raise AssertionError(f"unexpected {field_name}")
            node.fields[field_name] = self.value()
        self.take()
        return node

    def value(self):
        if self.peek() == "[":
            self.take()
            items = []
            while self.peek() != "]":
                items.append(self.node() if self.starts_node() else self.atom())
            self.take()
            return items
        if self.starts_node():
            return self.node()
        values = []
        while self.peek() not in (None, "}", "]") and (self.peek().startswith('"') or not self.peek()[0].isalpha()
                                                       or self.peek() in ("TRUE", "FALSE")):
            values.append(self.atom())
        return values[0] if len(values) == 1 else values

    def atom(self):
        token = self.take()
        if token.startswith('"'):
            return re.sub(r"\\(.)", r"\1", token[1:-1])
        if token in ("TRUE", "FALSE"):
            return token == "TRUE"
        return float(token)


def read_classic(text: str) -> list[VrmlNode]:
    """The root nodes of classic-encoding text (VRML 2.0 or X3D), with every
    field's value: a float, bool or str, a list of them, a node or a list of
    nodes. PROFILE, COMPONENT, META and UNIT lines are skipped."""
    body = "\n".join(line for line in text.splitlines()
                     if not re.match(r"\s*(PROFILE|COMPONENT|META|UNIT)\b", line))
    reader = _Reader(body)
    roots = []
    while reader.peek() is not None:
        roots.append(reader.node())
    return roots


def find_all(roots: list[VrmlNode], node_type: str) -> list[VrmlNode]:
    seen: set = set()
    return [found for root in roots for found in root.find_all(node_type, seen)]


@pytest.fixture
def read_back(tmp_path):
    """Saves a document under `name` in a folder of its own, converts it with
    tovrmlx3d and returns the root nodes; tovrmlx3d must say nothing."""
    def read(document, name="scene.wrl", **save_options):
        path = tmp_path / name
        document.save(path, **save_options)
        converted = convert_with_tovrmlx3d(path)
        assert converted.exit_status == 0, converted.errors
        assert converted.warnings == [], "\n".join(converted.warnings)
        return read_classic(converted.output)
    return read
