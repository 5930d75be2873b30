#!/usr/bin/python3
"""VTK's vtkGLTFExporter writing the colored N x N surface, the peer of
kelvrml_gltf_write: the same points, colors (a color a point) and two
triangles a cell, from numpy arrays into a vtkPolyData, exported as glTF.

    gltf_vtk.py ifs|grid N OUT.gltf

Prints the CPU time of this thread for building the poly data and for the
export (as the other writers: from the arrays to the file).
"""
import sys
import time

import numpy as np
import vtkmodules.vtkRenderingOpenGL2  # noqa: F401  (the render window's factory)
from vtkmodules.util.numpy_support import numpy_to_vtk, numpy_to_vtkIdTypeArray
from vtkmodules.vtkCommonCore import vtkPoints
from vtkmodules.vtkCommonDataModel import vtkCellArray, vtkPolyData
from vtkmodules.vtkIOExport import vtkGLTFExporter
from vtkmodules.vtkRenderingCore import vtkActor, vtkPolyDataMapper, vtkRenderer, vtkRenderWindow


def surface(kind, n):
    """The arrays of bench/SurfaceArrays.h."""
    spacing = 40.0 / (n - 1)
    i, j = np.meshgrid(np.arange(n), np.arange(n), indexing="ij")
    x, z = i * spacing - 20, j * spacing - 20
    r = np.sqrt(x * x + z * z)
    with np.errstate(invalid="ignore", divide="ignore"):
        h = np.where(r == 0, 25 * np.sin(0.5), 25 * np.sin(r / 2) / r)
    points = np.stack([x, h, z], axis=-1).reshape(-1, 3)
    if kind == "grid":
        points = np.stack([j * spacing, h, i * spacing], axis=-1).reshape(-1, 3)
    colors = np.stack([(i + j) / (2 * n), j / n, 1 - i / n], axis=-1).reshape(-1, 3)
    a = (i[:-1, :-1] * n + j[:-1, :-1]).ravel()
    b, c = a + 1, a + n
    d = c + 1
    triangles = np.concatenate([np.stack([a, b, d], -1), np.stack([a, d, c], -1)])
    return points, colors, triangles


def main():
    kind, n, out = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    points, colors, triangles = surface(kind, n)
    start = time.thread_time()
    poly = vtkPolyData()
    vtk_points = vtkPoints()
    vtk_points.SetData(numpy_to_vtk(points, deep=False))
    poly.SetPoints(vtk_points)
    cells = vtkCellArray()
    offsets = np.arange(0, 3 * len(triangles) + 1, 3, dtype=np.int64)
    cells.SetData(numpy_to_vtkIdTypeArray(offsets, deep=True),
                  numpy_to_vtkIdTypeArray(triangles.astype(np.int64).ravel(), deep=True))
    poly.SetPolys(cells)
    rgb = numpy_to_vtk((colors * 255).astype(np.uint8), deep=True)
    rgb.SetName("colors")
    poly.GetPointData().SetScalars(rgb)
    mapper = vtkPolyDataMapper()
    mapper.SetInputData(poly)
    mapper.SetColorModeToDirectScalars()
    actor = vtkActor()
    actor.SetMapper(mapper)
    renderer = vtkRenderer()
    renderer.AddActor(actor)
    window = vtkRenderWindow()
    window.SetOffScreenRendering(True)
    window.AddRenderer(renderer)
    built = time.thread_time()
    exporter = vtkGLTFExporter()
    exporter.SetRenderWindow(window)
    exporter.SetFileName(out)
    exporter.InlineDataOn()
    exporter.Write()
    done = time.thread_time()
    print(f"kind={kind} N={n} writer=vtk build_cpu_s={built - start:.4f} "
          f"export_cpu_s={done - built:.4f} save_cpu_s={done - start:.4f}")


if __name__ == "__main__":
    main()
