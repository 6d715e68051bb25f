"""The pictures, one module per family; catalogue.py lists them with their sizes."""
