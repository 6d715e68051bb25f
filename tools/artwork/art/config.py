"""Configuration of the artwork: art.toml with its colours resolved, the type styles,
and the Italian texts of content/ (light Markdown pages and the short labels).

CFG is the configuration every drawing module reads; main() (and each worker
process) loads it once with use()."""

from __future__ import annotations

import re
import tomllib
from dataclasses import dataclass, field
from pathlib import Path

class ArtError(Exception):
    """A problem in the sources that stops the build, with a message for the author."""



@dataclass(frozen=True)
class Style:
    face: str
    size: float
    line: float
    colour: tuple
    strong: tuple
    alpha: float = 1.0
    tracking: float = 0.0


@dataclass
class Block:
    kind: str               # "para", "bullet" or "item"
    text: str
    mark: str = ""          # colour of a bullet's dot, or number of an item
    body: str = ""          # text of a numbered item


@dataclass
class Section:
    heading: str
    icon: str
    blocks: list = field(default_factory=list)


@dataclass
class Document:
    title: str = ""
    intro: list = field(default_factory=list)
    sections: list = field(default_factory=list)
    closing: list = field(default_factory=list)


class Config:
    """art.toml with its colours resolved, plus the parsed texts of content/."""

    def __init__(self, root: Path, font_dir: str | None):
        with open(root / "art.toml", "rb") as f:
            self.raw = tomllib.load(f)
        self.colours = {k: hex_colour(v) for k, v in self.raw["colours"].items()}
        fonts = self.raw["fonts"]
        directory = Path(font_dir or fonts["dir"])
        self.faces = {"regular": directory / fonts["regular"], "bold": directory / fonts["bold"]}
        for face, path in self.faces.items():
            if not path.is_file():
                raise ArtError(f"font '{face}' not found: {path}")
        self.styles = {name: self._style(name, entry) for name, entry in self.raw["styles"].items()}
        self.labels = {}
        for path in sorted((root / "content").glob("*.txt")):
            for key, value in read_labels(path).items():
                if key in self.labels:
                    raise ArtError(f"content/{path.name}: '{key}' is already given in another file")
                self.labels[key] = value
        self.docs = {p.stem: read_document(p) for p in sorted((root / "content").glob("*.md"))}

    def colour(self, value) -> tuple:
        """A colour given by name or as "#RRGGBB", as an RGBA tuple."""
        if isinstance(value, (tuple, list)) and not isinstance(value, str):
            return tuple(value)
        if value in self.colours:
            return self.colours[value]
        if isinstance(value, str) and value.startswith("#"):
            return hex_colour(value)
        raise ArtError(f"art.toml: unknown colour '{value}'")

    def mark(self, name) -> tuple:
        """The colour of a mark named in the texts ("- {verde} ...")."""
        marks = self.raw.get("marks", {})
        if name not in marks:
            raise ArtError(f"content: unknown mark '{{{name}}}' (art.toml [marks] has: {', '.join(marks)})")
        return self.colour(marks[name])

    def colour_list(self, values) -> list:
        return [self.colour(v) for v in values]

    def _style(self, name, entry) -> Style:
        colour = self.colour(entry.get("colour", "ink"))
        return Style(face=entry.get("face", "regular"), size=float(entry["size"]),
                     line=float(entry["line"]), colour=colour,
                     strong=self.colour(entry["strong"]) if "strong" in entry else colour,
                     alpha=float(entry.get("alpha", 1.0)), tracking=float(entry.get("tracking", 0.0)))

    def label(self, key) -> str:
        if key not in self.labels:
            raise ArtError(f"content/*.txt: no text for '{key}'")
        return self.labels[key]

    def doc(self, name) -> Document:
        if name not in self.docs:
            raise ArtError(f"content/{name}.md is missing")
        return self.docs[name]


def hex_colour(text: str) -> tuple:
    text = text.lstrip("#")
    if len(text) != 6:
        raise ArtError(f"art.toml: '{text}' is not a #RRGGBB colour")
    return (int(text[0:2], 16), int(text[2:4], 16), int(text[4:6], 16), 255)


def typographic(text: str) -> str:
    """Typewriter apostrophes of the sources become typographic ones."""
    return text.replace("'", "\u2019")


def read_labels(path: Path) -> dict:
    labels = {}
    for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        key, sep, value = line.partition(":")
        if not sep or not value.strip():
            raise ArtError(f"{path.name}:{number}: expected 'chiave: testo'")
        labels[key.strip()] = typographic(value.strip())
    return labels


_ATTR = re.compile(r"^(.*?)\s*\{([\w-]+)\}\s*$")
_BULLET = re.compile(r"^-\s+(?:\{([\w-]+)\}\s*)?(.*)$")
_ITEM = re.compile(r"^(\d+)\.\s+(.*)$")


def read_document(path: Path) -> Document:
    text = re.sub(r"<!--.*?-->", "", path.read_text(encoding="utf-8"), flags=re.S)
    doc = Document()
    target = doc.intro
    current = None
    for raw in text.splitlines():
        line = raw.strip()
        if not line:
            current = None
            continue
        line = typographic(line)
        if raw.startswith("# "):
            doc.title, current = line[2:].strip(), None
        elif raw.startswith("## "):
            m = _ATTR.match(line[3:].strip())
            heading, icon = (m.group(1), m.group(2)) if m else (line[3:].strip(), "")
            doc.sections.append(Section(heading, icon))
            target, current = doc.sections[-1].blocks, None
        elif line == "---":
            target, current = doc.closing, None
        elif m := _BULLET.match(line):
            current = Block("bullet", m.group(2), m.group(1) or "")
            target.append(current)
        elif (m := _ITEM.match(line)) and not raw[0].isspace():
            current = Block("item", m.group(2), m.group(1))
            target.append(current)
        elif current is not None and current.kind == "item":
            current.body = f"{current.body} {line}".strip()
        elif current is not None:
            current.text = f"{current.text} {line}"
        else:
            current = Block("para", line)
            target.append(current)
    return doc


class _Current:
    """The configuration in use, loaded by use(); attribute reads go to it."""

    _cfg: Config | None = None

    def __getattr__(self, name):
        if self._cfg is None:
            raise RuntimeError("artwork configuration not loaded (call config.use first)")
        return getattr(self._cfg, name)


CFG = _Current()


def use(root: Path, font_dir: str | None) -> Config:
    """Loads art.toml and content/ from root and makes them the configuration in use."""
    _Current._cfg = Config(root, font_dir)
    return _Current._cfg
