"""A Document as a web page: inline in a notebook (the page in an iframe's
srcdoc) and in the default browser."""

import html
import os
import re
import webbrowser

import numpy as np

import kelvrmla


def labelled():
    doc = kelvrmla.Document()
    doc.add_points(np.eye(3))
    doc.add_label('</iframe> "quoted" & <b>Grüße</b>', (0, 1, 0))
    return doc


def test_repr_html_is_the_page_in_an_iframe():
    doc = labelled()
    shown = doc._repr_html_()
    match = re.fullmatch(r'<iframe srcdoc="([^"]*)"[^>]*></iframe>', shown)
    assert match, shown[:200]
    assert html.unescape(match.group(1)) == doc.text(encoding="html")
    assert doc.text(encoding=kelvrmla.Encoding.HTML) == doc.text(encoding="html")


def test_show_opens_the_saved_page_in_the_browser(monkeypatch):
    opened = []
    monkeypatch.setattr(webbrowser, "open", opened.append)
    doc = labelled()
    path = doc.show()
    try:
        assert opened == ["file://" + path]
        with open(path, encoding="utf-8") as page:
            text = page.read()
        assert text.startswith("<!DOCTYPE html>")
        assert "<title>" + os.path.basename(path)[:-5] + "</title>" in text
    finally:
        os.remove(path)
