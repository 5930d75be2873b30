"""A Document as a web page: inline in a notebook, or in the browser."""

import html
import os
import pathlib
import tempfile
import webbrowser


def _repr_html_(self):
    """The document's page in an iframe, for Jupyter and other notebooks."""
    page = self.text(encoding="html")
    return (
        '<iframe srcdoc="%s" title="KelVrmlA scene" style="width: 100%%; height: 480px; border: 0" '
        'sandbox="allow-scripts allow-popups allow-popups-to-escape-sandbox"></iframe>' % html.escape(page)
    )


def show(self):
    """Writes the document's page to a temporary file, opens it in the
    default web browser and returns the file's path."""
    handle, path = tempfile.mkstemp(prefix="kelvrmla-", suffix=".html")
    os.close(handle)
    self.save(path)
    webbrowser.open(pathlib.Path(path).as_uri())
    return path
